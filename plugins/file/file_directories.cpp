#include "plugins/file/file_directories.hpp"

#include "platform/foundation/file_manager.hpp"
#include "platform/photos/photo_library.hpp"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

namespace {

std::mutex& currentMutex() {
  static std::mutex mutex;
  return mutex;
}

// Empty until the first current() or setCurrent(); touch it only with currentMutex() held.
std::optional<TWKFileDirectories>& currentDirectories() {
  static std::optional<TWKFileDirectories> directories;
  return directories;
}

std::string userDataDirectory() {
  // An empty variable counts as unset, here and for HOME below.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return data;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

}  // namespace

TWKFileDirectories TWKFileDirectories::inContainer(const std::string& containerRoot, const std::string& bundlePath) {
  const auto& fileManager = twk::FileManager::defaultManager();
  const std::string root = fileManager.resolvingSymlinksInPath(containerRoot);
  TWKFileDirectories directories;
  directories.container = root;
  directories.documents = root + "/Documents";
  directories.library = root + "/Library";
  directories.caches = root + "/Library/Caches";
  directories.temporary = root + "/tmp";
  directories.bundle = fileManager.resolvingSymlinksInPath(bundlePath);
  directories.pictures = twk::PhotoLibrary::defaultDirectory();
  return directories;
}

TWKFileDirectories TWKFileDirectories::current() {
  std::lock_guard lock(currentMutex());
  if (!currentDirectories()) {
    // With an error code, current_path does not throw; on failure the bundle path passed on is
    // empty.
    std::error_code error;
    currentDirectories() =
        inContainer(userDataDirectory() + "/tanwick/default", std::filesystem::current_path(error).string());
  }
  return *currentDirectories();
}

void TWKFileDirectories::setCurrent(TWKFileDirectories directories) {
  std::lock_guard lock(currentMutex());
  currentDirectories() = std::move(directories);
}
