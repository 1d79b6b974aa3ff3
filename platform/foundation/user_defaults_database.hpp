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
  // Opens the file, creating it and its folders when missing. A file whose content
  // SQLite reports damaged (not a database, or corrupt pages) is logged and moved aside
  // (renamed with a ".corrupt" suffix) and a fresh one takes its place; its content is
  // never thrown away. A file that merely cannot be opened now (permissions, no file
  // descriptors left, a read-only disk) is kept as it is: reads find nothing and writes
  // fail until a later use opens it.
  explicit UserDefaultsDatabase(std::filesystem::path file);
  ~UserDefaultsDatabase();
  UserDefaultsDatabase(const UserDefaultsDatabase&) = delete;
  UserDefaultsDatabase& operator=(const UserDefaultsDatabase&) = delete;

  // Whether the file is open, trying again when it was not.
  bool isOpen();

  // Booleans, numbers, texts, bytes and JSON arrays and objects that JSON text can
  // carry; not null, not NaN.
  static bool canStore(const Json& value);

  std::optional<Json> valueForKey(const std::string& key);
  // Every stored key and value, as a JSON object.
  Json allValues();
  // Applies the changes in order in one transaction; answers whether it committed.
  // A transaction that fails leaves the file as it was.
  bool apply(const std::vector<UserDefaultsChange>& changes);

 private:
  struct Statements;

  // Opens the file with the schema in place, moving a damaged one aside first.
  void open();
  bool applyInTransaction(const std::vector<UserDefaultsChange>& changes);

  std::filesystem::path file_;
  std::unique_ptr<SqliteDatabase> database_;
  std::unique_ptr<Statements> statements_;
};

}  // namespace twk
