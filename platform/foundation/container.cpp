/*
 * Creates the data folders below a home path and derives the default home from the environment and
 * a bundle identifier. Opening a container does not make it current; that takes a separate call.
 * The current container sits in one process-wide pointer guarded by a mutex.
 */
#include "platform/foundation/container.hpp"

#include "platform/foundation/log.hpp"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace twk {
namespace {

std::mutex currentMutex;
std::shared_ptr<Container> currentContainer;

const char* const kFolders[] = {"Documents", "Library", "Library/Caches", "tmp"};

}  // namespace

std::shared_ptr<Container> Container::openAt(const std::string& home) {
  // Made absolute here, so a later change of working directory does not move the container.
  const fs::path root = fs::absolute(home).lexically_normal();
  for (const char* folder : kFolders) {
    std::error_code error;
    fs::create_directories(root / folder, error);
    if (error || !fs::is_directory(root / folder)) {
      log("Cannot create the data container folder %@: %@", (root / folder).string(), error.message());
      return nullptr;
    }
  }
  std::string path = root.string();
  // "/srv/app/" becomes "/srv/app", so adding "/Documents" gives no double slash; "/" itself
  // stays.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return std::shared_ptr<Container>(new Container(std::move(path)));
}

std::string Container::defaultHomeForBundleIdentifier(const std::string& bundleIdentifier) {
  fs::path dataHome;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An XDG variable that is empty or relative is to be ignored.
  if (xdg && *xdg == '/') {
    dataHome = xdg;
  } else {
    const char* home = std::getenv("HOME");
    dataHome = fs::path(home && *home ? home : "/tmp") / ".local/share";
  }
  std::string folder = bundleIdentifier;
  for (char& c : folder)
    if (c == '/') c = '_';
  // These names would resolve to "tanwick" itself or its parent: ".." becomes "_.." and an empty
  // identifier becomes "_".
  if (folder.empty() || folder == "." || folder == "..") folder = "_" + folder;
  return (dataHome / "tanwick" / folder).string();
}

std::shared_ptr<Container> Container::current() {
  std::lock_guard lock(currentMutex);
  // The copy made under the lock keeps the container alive for the caller even if another is set
  // meanwhile.
  return currentContainer;
}

void Container::setCurrent(std::shared_ptr<Container> container) {
  std::lock_guard lock(currentMutex);
  currentContainer = std::move(container);
}

std::string Container::documentsDirectory() const { return home_ + "/Documents"; }
std::string Container::libraryDirectory() const { return home_ + "/Library"; }
std::string Container::cachesDirectory() const { return home_ + "/Library/Caches"; }
std::string Container::temporaryDirectory() const { return home_ + "/tmp/"; }

}  // namespace twk
