#pragma once
// One SQLite connection and its prepared statements. Values reach SQL only as bound
// parameters; SQL texts are constants of the code that uses them.
//
// Neither class locks: the owner serialises every use of a connection.
#include "platform/foundation/json.hpp"
#include "platform/foundation/result.hpp"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

struct sqlite3;
struct sqlite3_stmt;

namespace twk {

class SqliteStatement {
 public:
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // A statement that failed to compile: every step answers the compile error.
  bool isValid() const { return statement_ != nullptr; }

  // Parameters count from 1. Texts and blobs are copied, so the arguments may end
  // before the statement runs.
  void bindText(int index, std::string_view text);
  void bindInteger(int index, std::int64_t value);
  void bindDouble(int index, double value);
  void bindBlob(int index, const Bytes& bytes);

  // One step: SQLITE_ROW when a row is ready, SQLITE_DONE at the end, else an error code.
  int step();
  // Makes the statement ready to run again and drops its bindings.
  void reset();

  // Column readers for the current row; columns count from 0.
  std::int64_t columnInteger(int column);
  double columnDouble(int column);
  std::string columnText(int column);
  Bytes columnBlob(int column);

 private:
  friend class SqliteDatabase;
  SqliteStatement(sqlite3_stmt* statement, int compileError);

  sqlite3_stmt* statement_ = nullptr;
  int compileError_ = 0;
};

class SqliteDatabase {
 public:
  // Opens (and creates when missing) the database file; ":memory:" opens a private
  // database in memory. `isOpen()` and `errorMessage()` tell how it went.
  explicit SqliteDatabase(const std::string& path);
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;
  ~SqliteDatabase();

  bool isOpen() const { return database_ != nullptr; }
  // The primary result code of the last failure of opening or of `execute`.
  int lastError() const { return lastError_; }
  std::string errorMessage() const;

  // Runs SQL without parameters (schema, pragmas, transaction control); returns the
  // primary result code (SQLITE_OK on success).
  int execute(const char* sql);
  // The first column of the first row of a statement without parameters, as text.
  std::optional<std::string> queryText(const char* sql);
  // A statement kept compiled for repeated use.
  SqliteStatement prepare(const char* sql);
  // Waits up to `milliseconds` for a lock another connection holds before failing busy.
  void setBusyTimeout(int milliseconds);

 private:
  sqlite3* database_ = nullptr;
  int lastError_ = 0;
  std::string openError_;
};

// Whether a result code says that the file's content is at fault (not a database, or
// corrupt pages). Any other failure (cannot open, input/output error, busy, out of
// memory, a full disk) may pass, and the file must be kept.
bool isDamagedDatabaseError(int result);

// Why a store's database could not be opened: SQLite's words, and whether the file's
// content is at fault (then it may be moved aside; any other failure keeps the file).
struct StoreOpenFailure {
  std::string problem;
  bool damaged = false;
};

// Opens a store's database (":memory:" for one in memory) and makes it ready: waits up to a
// second for another connection's lock, checks the file with a quick check that only reads
// (so that a damaged file is moved aside exactly as it was found), keeps a write-ahead log
// for a file, then runs each statement of `setup` (pragmas, the schema) in order.
Result<std::unique_ptr<SqliteDatabase>, StoreOpenFailure> openStoreDatabase(const std::string& path,
                                                                            std::initializer_list<const char*> setup);

// Renames a damaged database file out of the way, beside itself with a ".corrupt" suffix
// (".corrupt.2" and on when one is there already), its journal files with it; answers
// the new name, or why the file could not be moved.
Result<std::filesystem::path, std::error_code> moveDatabaseAside(const std::filesystem::path& file);

}  // namespace twk
