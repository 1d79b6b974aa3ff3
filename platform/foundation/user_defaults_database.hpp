#pragma once
// The file behind one user-defaults domain: an SQLite database in WAL mode whose
// every commit is on disk before it returns.
//
// Not locked: the `twk::UserDefaults` that owns it serialises every use.
#include "platform/foundation/json.hpp"
#include "platform/foundation/sqlite_database.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

// One change of a domain: a value set (`value` present), a key removed (`value`
// absent) or, without a key, every key removed.
struct UserDefaultsChange {
  std::optional<std::string> key;
  std::optional<Json> value;
};

class UserDefaultsDatabase {
 public:
  // Opens the file, creating it and its folders when missing. A file SQLite cannot
  // read as a database is logged and moved aside (renamed with a ".corrupt" suffix)
  // and a fresh one takes its place; its content is never thrown away. When no file
  // can be used at all, the values live in memory only and `isDurable()` is false.
  explicit UserDefaultsDatabase(std::filesystem::path file);
  ~UserDefaultsDatabase();
  UserDefaultsDatabase(const UserDefaultsDatabase&) = delete;
  UserDefaultsDatabase& operator=(const UserDefaultsDatabase&) = delete;

  bool isDurable() const { return durable_; }

  // Booleans, numbers, texts, bytes and JSON arrays and objects that JSON text can
  // carry; not null, not NaN.
  static bool canStore(const Json& value);

  std::optional<Json> valueForKey(const std::string& key);
  // Every stored key and value, as a JSON object.
  Json allValues();
  // Applies the changes in order in one transaction; answers whether it committed.
  bool apply(const std::vector<UserDefaultsChange>& changes);

 private:
  struct Statements;

  // Opens `path` with the schema in place; a problem is described in `problem`,
  // and `unreadable` tells whether the file itself is at fault.
  std::unique_ptr<SqliteDatabase> openDatabase(const std::string& path, std::string& problem, bool& unreadable);
  // Renames the file and its journal files out of the way; answers the new name.
  std::optional<std::filesystem::path> moveAside(std::string& problem);
  void useMemory(const std::string& problem);
  bool applyInTransaction(const std::vector<UserDefaultsChange>& changes);

  std::filesystem::path file_;
  bool durable_ = false;
  std::unique_ptr<SqliteDatabase> database_;
  std::unique_ptr<Statements> statements_;
};

}  // namespace twk
