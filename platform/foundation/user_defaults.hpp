#pragma once
// The platform's user defaults: typed values kept per application and in named
// suites (application-group stores that several applications share).
//
// Each domain is one SQLite database under the data root:
//   <data root>/tanwick/<bundle id>/Library/Preferences/<bundle id>.sqlite
//   <data root>/tanwick/groups/<suite>/Library/Preferences/<suite>.sqlite
// Every write is committed to disk before it returns and answers whether it was.
// Reads answer from the disk: a change whose commit failed (a full or read-only disk)
// is dropped, and the value before it stays readable.
//
// All operations are safe from any thread. In one process, every handle of one
// domain is the same object.
#include "platform/foundation/json.hpp"
#include "platform/foundation/result.hpp"
#include "platform/foundation/user_defaults_database.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace twk {

// Why a change did not reach the disk.
enum class UserDefaultsError {
  ValueRefused,  // a value the store cannot keep (NaN, containers holding bytes)
  NotStored,     // the store's file is not open or refused the change (full or read-only disk)
};

using UserDefaultsResult = Result<void, UserDefaultsError>;

class UserDefaults {
 public:
  // The folder that holds "tanwick/"; by default $XDG_DATA_HOME, else ~/.local/share.
  static void setDataRoot(std::filesystem::path root);
  static std::filesystem::path dataRoot();
  // The bundle identifier of the running application, which names its standard store.
  static void setApplicationIdentifier(std::string bundleIdentifier);
  static std::string applicationIdentifier();

  // The running application's store. Needs the application identifier: asking
  // before it is set is a programming error and aborts.
  static std::shared_ptr<UserDefaults> standardUserDefaults();
  // Lets the standard store go; the next `standardUserDefaults` opens it again.
  static void resetStandardUserDefaults();
  // The store of an application group; null for an empty name.
  static std::shared_ptr<UserDefaults> initWithSuiteName(const std::string& suiteName);

  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The bundle identifier or the suite name this store keeps.
  const std::string& domainName() const { return domainName_; }

  // The value of the key, from the store or else from the registered defaults.
  std::optional<Json> objectForKey(const std::string& key);
  // Typed reads convert as `twk::boolValue` and its siblings do; a missing key reads
  // as false, 0, 0.0 or absent.
  bool boolForKey(const std::string& key);
  std::int64_t integerForKey(const std::string& key);
  double doubleForKey(const std::string& key);
  std::optional<std::string> stringForKey(const std::string& key);
  std::optional<Json> arrayForKey(const std::string& key);
  std::optional<Json> dictionaryForKey(const std::string& key);

  // Booleans, numbers, texts, bytes, JSON arrays and objects. A null value removes
  // the key; a value the store cannot keep (NaN, containers holding bytes) is refused
  // with a log line and changes nothing. Each succeeds when the change is on disk.
  UserDefaultsResult setObject(const Json& value, const std::string& key);
  // Sets each key's value as `setObject` does, in order, with one commit for all of
  // them: a value the store cannot keep is refused alone, a commit that fails fails
  // every other one. The answers follow the order of `values`.
  std::vector<UserDefaultsResult> setObjects(const std::vector<std::pair<std::string, Json>>& values);
  UserDefaultsResult setBool(bool value, const std::string& key);
  UserDefaultsResult setInteger(std::int64_t value, const std::string& key);
  UserDefaultsResult setDouble(double value, const std::string& key);
  UserDefaultsResult removeObjectForKey(const std::string& key);
  // Removes every value of the named domain: this store's own when the name is its
  // domain name, else the application's store or the suite of that name.
  UserDefaultsResult removePersistentDomainForName(const std::string& domainName);

  // Every change is on disk when its call returns; this succeeds when the store's file
  // is open, so that changes can reach it.
  UserDefaultsResult synchronize();

  // The registered defaults overlaid with the stored values.
  Json dictionaryRepresentation();
  // Adds values that reads fall back to when the store has none; kept in memory
  // while this store is open, never written.
  void registerDefaults(const Json& dictionary);

 private:
  UserDefaults(std::string domainName, std::filesystem::path file);
  static std::shared_ptr<UserDefaults> openDomain(const std::string& domainName, const std::filesystem::path& file);

  // Commits the change; succeeds when it is on disk.
  UserDefaultsResult change(UserDefaultsChange change);

  const std::string domainName_;
  std::mutex mutex_;
  UserDefaultsDatabase database_;
  Json registered_ = Json::object();
};

}  // namespace twk
