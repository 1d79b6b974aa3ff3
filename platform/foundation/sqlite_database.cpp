#include "platform/foundation/sqlite_database.hpp"

#include <sqlite3.h>

#include <utility>

namespace twk {

SqliteStatement::SqliteStatement(sqlite3_stmt* statement, int compileError)
    : statement_(statement), compileError_(compileError) {}

// The source gives up its handle, so exactly one object finalizes it; finalizing null does
// nothing.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), compileError_(other.compileError_) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  // Without this check a self-move would finalize the handle and then keep using it.
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
    compileError_ = other.compileError_;
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::bindText(int index, std::string_view text) {
  if (!statement_) return;
  // The length is given, so texts with any bytes (quotes, NULs) are kept whole.
  sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SqliteStatement::bindInteger(int index, std::int64_t value) {
  if (statement_) sqlite3_bind_int64(statement_, index, value);
}

void SqliteStatement::bindDouble(int index, double value) {
  if (statement_) sqlite3_bind_double(statement_, index, value);
}

void SqliteStatement::bindBlob(int index, const Bytes& bytes) {
  if (!statement_) return;
  // An empty buffer must still be a blob, not SQL NULL: bind a zero-length blob.
  if (bytes.empty()) {
    sqlite3_bind_zeroblob(statement_, index, 0);
  } else {
    sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  }
}

int SqliteStatement::step() {
  if (!statement_) return compileError_;
  // The low byte is the primary code: an extended code such as 517 (SQLITE_BUSY_SNAPSHOT) becomes
  // 5 (SQLITE_BUSY), so callers compare with the primary codes only.
  return sqlite3_step(statement_) & 0xff;
}

void SqliteStatement::reset() {
  if (!statement_) return;
  sqlite3_reset(statement_);
  // sqlite3_reset keeps the bound values; without this call a parameter left unbound in the next
  // run would reuse the old one.
  sqlite3_clear_bindings(statement_);
}

// The column readers need a current row, so call them only after step() has answered SQLITE_ROW.
// An SQL NULL reads as 0 here and as an empty value in the text and blob readers.
std::int64_t SqliteStatement::columnInteger(int column) { return sqlite3_column_int64(statement_, column); }

double SqliteStatement::columnDouble(int column) { return sqlite3_column_double(statement_, column); }

std::string SqliteStatement::columnText(int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // The length is asked for after the text, because fetching the text may convert the column and
  // change its byte count.
  const int length = sqlite3_column_bytes(statement_, column);
  return text ? std::string(text, static_cast<size_t>(length)) : std::string();
}

Bytes SqliteStatement::columnBlob(int column) {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  const int length = sqlite3_column_bytes(statement_, column);
  return data ? Bytes(std::vector<std::uint8_t>(data, data + length)) : Bytes();
}

SqliteDatabase::SqliteDatabase(const std::string& path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int result = sqlite3_open_v2(path.c_str(), &database_, flags, nullptr);
  if (result != SQLITE_OK) {
    lastError_ = result & 0xff;
    // SQLite usually hands out a connection even when opening fails. Its message has to be copied
    // before the close, and the handle still has to be closed.
    openError_ = database_ ? sqlite3_errmsg(database_) : sqlite3_errstr(result);
    sqlite3_close_v2(database_);
    database_ = nullptr;
  }
}

// sqlite3_close_v2 puts off the real close while statements remain, so a SqliteStatement may be
// destroyed after its database.
SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(database_); }

std::string SqliteDatabase::errorMessage() const { return database_ ? sqlite3_errmsg(database_) : openError_; }

int SqliteDatabase::execute(const char* sql) {
  if (!database_) return lastError_;
  const int result = sqlite3_exec(database_, sql, nullptr, nullptr, nullptr) & 0xff;
  if (result != SQLITE_OK) lastError_ = result;
  return result;
}

std::optional<std::string> SqliteDatabase::queryText(const char* sql) {
  SqliteStatement statement = prepare(sql);
  const int result = statement.step();
  // No row and a failure both give nothing; only the failure changes lastError_. An SQL NULL in
  // the column gives an empty string.
  if (result == SQLITE_ROW) return statement.columnText(0);
  if (result != SQLITE_DONE) lastError_ = result;
  return std::nullopt;
}

SqliteStatement SqliteDatabase::prepare(const char* sql) {
  if (!database_) return SqliteStatement(nullptr, lastError_ ? lastError_ : SQLITE_MISUSE);
  sqlite3_stmt* statement = nullptr;
  // Only the first statement in the text is compiled, since the position of the remainder is not
  // asked for.
  const int result = sqlite3_prepare_v3(database_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) & 0xff;
  if (result != SQLITE_OK) {
    lastError_ = result;
    sqlite3_finalize(statement);
    return SqliteStatement(nullptr, result);
  }
  return SqliteStatement(statement, SQLITE_OK);
}

void SqliteDatabase::setBusyTimeout(int milliseconds) {
  if (database_) sqlite3_busy_timeout(database_, milliseconds);
}

bool isDamagedDatabaseError(int result) { return result == SQLITE_NOTADB || result == SQLITE_CORRUPT; }

Result<std::unique_ptr<SqliteDatabase>, StoreOpenFailure> openStoreDatabase(const std::string& path,
                                                                            std::initializer_list<const char*> setup) {
  constexpr int kBusyTimeoutMilliseconds = 1000;
  const bool inMemory = path == ":memory:";
  auto database = std::make_unique<SqliteDatabase>(path);
  auto failure = [&](int result) {
    std::error_code error;
    return StoreOpenFailure{database->errorMessage(),
                            !inMemory && isDamagedDatabaseError(result) && std::filesystem::exists(path, error)};
  };
  if (!database->isOpen()) return failure(database->lastError());
  database->setBusyTimeout(kBusyTimeoutMilliseconds);
  const auto check = database->queryText("PRAGMA quick_check");
  if (!check) return failure(database->lastError());
  if (*check != "ok") return StoreOpenFailure{*check, !inMemory};
  if (!inMemory && !database->queryText("PRAGMA journal_mode = WAL")) return failure(database->lastError());
  for (const char* statement : setup) {
    if (database->execute(statement) != SQLITE_OK) return failure(database->lastError());
  }
  return database;
}

Result<std::filesystem::path, std::error_code> moveDatabaseAside(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path aside = file;
  aside += ".corrupt";
  for (int attempt = 2; std::filesystem::exists(aside, error); ++attempt) {
    aside = file;
    aside += ".corrupt." + std::to_string(attempt);
  }
  std::filesystem::rename(file, aside, error);
  if (error) return error;
  // The journal files belong to the old content; they go with it, so that the fresh
  // database does not replay them.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path journal = file;
    journal += suffix;
    if (!std::filesystem::exists(journal, error)) continue;
    std::filesystem::path journalAside = aside;
    journalAside += suffix;
    std::filesystem::rename(journal, journalAside, error);
    if (error) std::filesystem::remove(journal, error);
  }
  return aside;
}

}  // namespace twk
