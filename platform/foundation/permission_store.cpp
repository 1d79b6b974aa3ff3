#include "platform/foundation/permission_store.hpp"

#include "platform/foundation/log.hpp"

#include <cstdlib>

namespace twk {

namespace {

constexpr const char* kFileName = "permissions.sqlite";

std::mutex currentMutex;
std::shared_ptr<PermissionStore> currentStore;

std::filesystem::path stateHome() {
  // An XDG variable that is empty or relative is to be ignored.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') return state;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "state";
}

}  // namespace

std::filesystem::path PermissionStore::fileBesideDataFolder(const std::filesystem::path& dataFolder) {
  auto folder = std::filesystem::absolute(dataFolder).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  folder += ".permissions";
  return folder / kFileName;
}

std::filesystem::path PermissionStore::fileForDefaultContainer(const std::filesystem::path& container) {
  auto folder = container.lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  return stateHome() / "tanwick" / folder.filename() / kFileName;
}

std::shared_ptr<PermissionStore> PermissionStore::current() {
  std::lock_guard lock(currentMutex);
  if (!currentStore) {
    log("PermissionStore: the store was asked for before the application's was set");
    std::abort();
  }
  return currentStore;
}

void PermissionStore::setCurrent(std::shared_ptr<PermissionStore> store) {
  std::lock_guard lock(currentMutex);
  currentStore = std::move(store);
}

PermissionStore::PermissionStore(std::filesystem::path file)
    : folder_(file.parent_path()), database_(std::move(file)) {}

std::optional<bool> PermissionStore::answer(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (auto unkept = unkept_.find(name); unkept != unkept_.end()) return unkept->second;
  auto stored = database_.valueForKey(name);
  if (stored && stored->is_boolean()) return stored->get<bool>();
  return std::nullopt;
}

bool PermissionStore::remember(const std::string& name, bool granted) {
  std::lock_guard lock(mutex_);
  if (database_.apply({{name, Json(granted)}})) {
    unkept_.erase(name);
    return true;
  }
  log("PermissionStore: the answer for %@ holds for this run only: its store cannot keep it", name);
  unkept_[name] = granted;
  return false;
}

void PermissionStore::forget(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (database_.apply({{name, std::nullopt}})) {
    unkept_.erase(name);
  } else {
    unkept_[name] = std::nullopt;
  }
}

}  // namespace twk
