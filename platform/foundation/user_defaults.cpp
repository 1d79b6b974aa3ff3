#include "platform/foundation/user_defaults.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/url.hpp"
#include "platform/foundation/user_defaults_values.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace twk {

namespace {

// The stores of the process: one object per database file, alive while someone
// holds it; the standard store is held until reset.
struct Stores {
  // Guards the fields below. openDomain also holds it while it builds a store, so two threads
  // cannot create two objects for one file.
  std::mutex mutex;
  std::optional<std::filesystem::path> dataRoot;
  std::string applicationIdentifier;
  std::shared_ptr<UserDefaults> standard;
  // Weak, so that the table itself keeps no store alive.
  std::map<std::filesystem::path, std::weak_ptr<UserDefaults>> open;
};

Stores& stores() {
  static Stores instance;
  return instance;
}

std::filesystem::path defaultDataRoot() {
  // An empty variable counts as unset. With neither variable set, the result is "./.local/share",
  // relative to the working directory.
  if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome) return dataHome;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
}

// A name as one harmless path component: bytes outside the unreserved set are
// escaped (so no "/" survives) and a leading dot too (so no "." or "..").
std::string pathComponent(const std::string& name) {
  std::string component = percentEncode(name, "");
  // "../x" has become "..%2Fx" by now and ends as "%2E.%2Fx".
  if (!component.empty() && component.front() == '.') component.replace(0, 1, "%2E");
  return component;
}

std::filesystem::path preferencesFile(std::filesystem::path container, const std::string& component) {
  return container / "Library" / "Preferences" / (component + ".sqlite");
}

std::filesystem::path standardFile(const std::filesystem::path& root, const std::string& bundleIdentifier) {
  const std::string component = pathComponent(bundleIdentifier);
  return preferencesFile(root / "tanwick" / component, component);
}

std::filesystem::path suiteFile(const std::filesystem::path& root, const std::string& suiteName) {
  const std::string component = pathComponent(suiteName);
  return preferencesFile(root / "tanwick" / "groups" / component, component);
}

// The caller holds the mutex. UserDefaults::dataRoot() would lock it a second time, which
// std::mutex does not allow.
std::filesystem::path dataRootLocked(const Stores& all) { return all.dataRoot ? *all.dataRoot : defaultDataRoot(); }

}  // namespace

void UserDefaults::setDataRoot(std::filesystem::path root) {
  auto& all = stores();
  std::lock_guard lock(all.mutex);
  all.dataRoot = std::move(root);
  // The held store belongs to the old root; letting it go makes the next request open one under
  // the new root. Handles already given out keep their old file.
  all.standard.reset();
}

std::filesystem::path UserDefaults::dataRoot() {
  auto& all = stores();
  std::lock_guard lock(all.mutex);
  return dataRootLocked(all);
}

void UserDefaults::setApplicationIdentifier(std::string bundleIdentifier) {
  auto& all = stores();
  std::lock_guard lock(all.mutex);
  all.applicationIdentifier = std::move(bundleIdentifier);
  all.standard.reset();
}

std::string UserDefaults::applicationIdentifier() {
  auto& all = stores();
  std::lock_guard lock(all.mutex);
  return all.applicationIdentifier;
}

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() {
  std::filesystem::path file;
  std::string identifier;
  {
    auto& all = stores();
    std::lock_guard lock(all.mutex);
    if (all.standard) return all.standard;
    if (all.applicationIdentifier.empty()) {
      log("UserDefaults: the standard store was asked for before the application identifier was set");
      std::abort();
    }
    identifier = all.applicationIdentifier;
    file = standardFile(dataRootLocked(all), identifier);
  }
  // Called with the mutex released, because openDomain locks the same one.
  auto store = openDomain(identifier, file);
  auto& all = stores();
  std::lock_guard lock(all.mutex);
  // Another thread may have opened it meanwhile: both got the same object.
  if (!all.standard && all.applicationIdentifier == identifier) all.standard = store;
  return store;
}

void UserDefaults::resetStandardUserDefaults() {
  // Declared before the lock and so destroyed after it: if this was the last handle, the store is
  // torn down with the mutex already free.
  std::shared_ptr<UserDefaults> released;
  auto& all = stores();
  std::lock_guard lock(all.mutex);
  released = std::move(all.standard);
}

std::shared_ptr<UserDefaults> UserDefaults::initWithSuiteName(const std::string& suiteName) {
  if (suiteName.empty()) return nullptr;
  return openDomain(suiteName, suiteFile(dataRoot(), suiteName));
}

std::shared_ptr<UserDefaults> UserDefaults::openDomain(const std::string& domainName,
                                                       const std::filesystem::path& file) {
  auto& all = stores();
  std::lock_guard lock(all.mutex);
  // For a new file, operator[] adds an empty weak pointer, whose lock() gives null, and a store is
  // built below.
  if (auto store = all.open[file].lock()) return store;
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<UserDefaults> store(new UserDefaults(domainName, file));
  all.open[file] = store;
  // Drops the entries of stores nobody holds any more. The one just added stays, as `store` still
  // holds it.
  std::erase_if(all.open, [](const auto& entry) { return entry.second.expired(); });
  return store;
}

UserDefaults::UserDefaults(std::string domainName, std::filesystem::path file)
    : domainName_(std::move(domainName)), database_(std::move(file)) {}

std::optional<Json> UserDefaults::objectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  // A stored value wins over a registered one. One lock covers both lookups, so no change can come
  // between them.
  if (auto value = database_.valueForKey(key)) return value;
  if (auto registered = registered_.find(key); registered != registered_.end()) return *registered;
  return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) {
  auto value = objectForKey(key);
  return value && boolValue(*value);
}

std::int64_t UserDefaults::integerForKey(const std::string& key) {
  auto value = objectForKey(key);
  return value ? integerValue(*value) : 0;
}

double UserDefaults::doubleForKey(const std::string& key) {
  auto value = objectForKey(key);
  return value ? doubleValue(*value) : 0.0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
  auto value = objectForKey(key);
  return value ? stringValue(*value) : std::nullopt;
}

std::optional<Json> UserDefaults::arrayForKey(const std::string& key) {
  auto value = objectForKey(key);
  // No conversion here: a value of another type reads as absent.
  return value && value->is_array() ? value : std::nullopt;
}

std::optional<Json> UserDefaults::dictionaryForKey(const std::string& key) {
  auto value = objectForKey(key);
  return value && value->is_object() ? value : std::nullopt;
}

UserDefaultsResult UserDefaults::setObject(const Json& value, const std::string& key) {
  return setObjects({{key, value}}).front();
}

std::vector<UserDefaultsResult> UserDefaults::setObjects(const std::vector<std::pair<std::string, Json>>& values) {
  std::vector<UserDefaultsResult> results(values.size());
  std::vector<UserDefaultsChange> changes;
  for (size_t i = 0; i < values.size(); ++i) {
    const auto& [key, value] = values[i];
    if (value.is_null()) {
      changes.push_back({key, std::nullopt});
    } else if (UserDefaultsDatabase::canStore(value)) {
      changes.push_back({key, value});
    } else {
      log("UserDefaults: refused a value for %@ that the store cannot keep", key);
      results[i] = UserDefaultsError::ValueRefused;
    }
  }
  if (changes.empty()) return results;
  std::lock_guard lock(mutex_);
  if (!database_.apply(changes)) {
    for (auto& result : results) {
      if (result) result = UserDefaultsError::NotStored;
    }
  }
  return results;
}

UserDefaultsResult UserDefaults::setBool(bool value, const std::string& key) { return setObject(Json(value), key); }

UserDefaultsResult UserDefaults::setInteger(std::int64_t value, const std::string& key) {
  return setObject(Json(value), key);
}

UserDefaultsResult UserDefaults::setDouble(double value, const std::string& key) { return setObject(Json(value), key); }

UserDefaultsResult UserDefaults::removeObjectForKey(const std::string& key) { return change({key, std::nullopt}); }

UserDefaultsResult UserDefaults::removePersistentDomainForName(const std::string& domainName) {
  // A change without a key stands for the whole domain. The registered defaults are left as they
  // are.
  if (domainName == domainName_) return change({std::nullopt, std::nullopt});
  auto owner = domainName == applicationIdentifier() ? standardUserDefaults() : initWithSuiteName(domainName);
  if (!owner) return UserDefaultsError::NotStored;
  // The owner's domain name is the one asked for, so this call takes the first branch there and
  // goes no deeper.
  return owner->removePersistentDomainForName(domainName);
}

UserDefaultsResult UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  if (!database_.isOpen()) return UserDefaultsError::NotStored;
  return {};
}

Json UserDefaults::dictionaryRepresentation() {
  std::lock_guard lock(mutex_);
  // Works on a copy, so the overlay leaves registered_ unchanged; a stored value replaces the
  // registered one of the same key.
  Json values = registered_;
  values.update(database_.allValues());
  return values;
}

void UserDefaults::registerDefaults(const Json& dictionary) {
  // Keeps registered_ an object, which the lookup by key in objectForKey relies on.
  if (!dictionary.is_object()) return;
  std::lock_guard lock(mutex_);
  registered_.update(dictionary);
}

UserDefaultsResult UserDefaults::change(UserDefaultsChange change) {
  std::lock_guard lock(mutex_);
  // Stored values are not cached in this object, so after a failed commit there is nothing here to
  // undo.
  if (!database_.apply({std::move(change)})) return UserDefaultsError::NotStored;
  return {};
}

}  // namespace twk
