#include "platform/foundation/user_defaults_database.hpp"

#include "platform/foundation/log.hpp"

#include <sqlite3.h>

#include <cmath>
#include <system_error>

namespace twk {

namespace {

// How a value is kept in the `kind` column; the `value` column holds it in SQLite's
// own type. Containers (and integers beyond the signed 64-bit range) are JSON text.
enum Kind : std::int64_t { Boolean = 0, Integer = 1, Double = 2, Text = 3, JsonText = 4, Data = 5 };

// The kind is stored beside the value because SQLite's own types cannot tell `true` from 1: both
// are the integer 1, with kind 0 and kind 1.
void bindValue(SqliteStatement& statement, int kindIndex, int valueIndex, const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      statement.bindInteger(kindIndex, Boolean);
      statement.bindInteger(valueIndex, value.get<bool>() ? 1 : 0);
      return;
    case Json::value_t::number_integer:
      statement.bindInteger(kindIndex, Integer);
      statement.bindInteger(valueIndex, value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      // 9223372036854775807 still fits a signed column. 9223372036854775808 does not, so it leaves
      // the switch and is stored as JSON text, which parses back to the same unsigned number.
      if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
        statement.bindInteger(kindIndex, Integer);
        statement.bindInteger(valueIndex, value.get<std::int64_t>());
        return;
      }
      break;
    case Json::value_t::number_float:
      statement.bindInteger(kindIndex, Double);
      statement.bindDouble(valueIndex, value.get<double>());
      return;
    case Json::value_t::string:
      statement.bindInteger(kindIndex, Text);
      statement.bindText(valueIndex, value.get_ref<const std::string&>());
      return;
    case Json::value_t::binary:
      statement.bindInteger(kindIndex, Data);
      statement.bindBlob(valueIndex, value.get_binary());
      return;
    default: break;
  }
  statement.bindInteger(kindIndex, JsonText);
  // The `replace` handler puts U+FFFD in place of invalid UTF-8; the default handler would throw
  // here, in the middle of a transaction.
  statement.bindText(valueIndex, value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Empty means the row exists but cannot be read; valueForKey then answers as for a missing key,
// and allValues leaves the row out.
std::optional<Json> columnValue(SqliteStatement& statement, int kindIndex, int valueIndex) {
  switch (statement.columnInteger(kindIndex)) {
    case Boolean: return Json(statement.columnInteger(valueIndex) != 0);
    case Integer: return Json(statement.columnInteger(valueIndex));
    case Double: return Json(statement.columnDouble(valueIndex));
    case Text: return Json(statement.columnText(valueIndex));
    case Data: return Json::binary(statement.columnBlob(valueIndex));
    case JsonText: {
      // With exceptions turned off, malformed text gives a discarded value instead of a throw.
      Json value = Json::parse(statement.columnText(valueIndex), nullptr, false);
      if (!value.is_discarded()) return value;
      return std::nullopt;
    }
    default:  // written by a later version of this store: not readable here
      return std::nullopt;
  }
}

}  // namespace

struct UserDefaultsDatabase::Statements {
  // SQLite resolves table names while preparing, so the `preferences` table must exist before this
  // runs. Parameters count from 1 but result columns from 0, hence bindText(1) beside
  // columnValue(select, 0, 1).
  explicit Statements(SqliteDatabase& database)
      : select(database.prepare("SELECT kind, value FROM preferences WHERE key = ?1")),
        selectAll(database.prepare("SELECT key, kind, value FROM preferences ORDER BY key")),
        replace(database.prepare("INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)")),
        remove(database.prepare("DELETE FROM preferences WHERE key = ?1")),
        removeAll(database.prepare("DELETE FROM preferences")) {}

  SqliteStatement select;
  SqliteStatement selectAll;
  SqliteStatement replace;
  SqliteStatement remove;
  SqliteStatement removeAll;
};

UserDefaultsDatabase::UserDefaultsDatabase(std::filesystem::path file) : file_(std::move(file)) { open(); }

void UserDefaultsDatabase::open() {
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  if (error) {
    log("UserDefaults: cannot open %@ (%@)", file_.string(), error.message());
    return;
  }
  std::string problem;
  bool damaged = false;
  auto openFile = [&] {
    auto opened = openStoreDatabase(file_.string(), {"PRAGMA synchronous = FULL",
                                                     "CREATE TABLE IF NOT EXISTS preferences ("
                                                     "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                                                     "WITHOUT ROWID"});
    if (opened) return std::move(opened.value());
    problem = opened.error().problem;
    damaged = opened.error().damaged;
    return std::unique_ptr<SqliteDatabase>();
  };
  database_ = openFile();
  if (!database_ && damaged) {
    auto aside = moveDatabaseAside(file_);
    if (!aside) {
      log("UserDefaults: cannot move the unreadable database %@ aside (%@)", file_.string(), aside.error().message());
      return;
    }
    log("UserDefaults: %@ is not a readable database (%@); moved it aside to %@", file_.string(), problem,
        aside->string());
    database_ = openFile();
  }
  if (!database_) {
    log("UserDefaults: cannot open %@ (%@)", file_.string(), problem);
    return;
  }
  statements_ = std::make_unique<Statements>(*database_);
}

bool UserDefaultsDatabase::isOpen() {
  if (!database_) open();
  return database_ != nullptr;
}

UserDefaultsDatabase::~UserDefaultsDatabase() {
  // Statements end before their connection.
  statements_.reset();
  database_.reset();
}

// Bytes pass because they are stored as a blob, and infinity because a REAL column holds it. NaN
// is refused since SQLite turns it into NULL.
bool UserDefaultsDatabase::canStore(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return false;
    case Json::value_t::binary: return true;
    case Json::value_t::number_float: return !std::isnan(value.get<double>());
    default: return !jsonEncodingProblem(value);
  }
}

std::optional<Json> UserDefaultsDatabase::valueForKey(const std::string& key) {
  if (!isOpen()) return std::nullopt;
  auto& select = statements_->select;
  select.bindText(1, key);
  std::optional<Json> value;
  const int result = select.step();
  if (result == SQLITE_ROW) {
    value = columnValue(select, 0, 1);
  } else if (result != SQLITE_DONE) {
    log("UserDefaults: reading %@ failed (%@)", file_.string(), database_->errorMessage());
  }
  // An unreset statement would keep its read transaction open and so hold on to an old snapshot.
  // The value has to be taken out before this.
  select.reset();
  return value;
}

Json UserDefaultsDatabase::allValues() {
  Json values = Json::object();
  if (!isOpen()) return values;
  auto& selectAll = statements_->selectAll;
  int result;
  while ((result = selectAll.step()) == SQLITE_ROW) {
    if (auto value = columnValue(selectAll, 1, 2)) values[selectAll.columnText(0)] = std::move(*value);
  }
  // After a failure midway the caller still gets the rows read so far.
  if (result != SQLITE_DONE) log("UserDefaults: reading %@ failed (%@)", file_.string(), database_->errorMessage());
  selectAll.reset();
  return values;
}

bool UserDefaultsDatabase::apply(const std::vector<UserDefaultsChange>& changes) {
  if (!isOpen()) return false;
  // IMMEDIATE takes the write lock at once, so a busy database shows here and not after some
  // changes have run.
  if (database_->execute("BEGIN IMMEDIATE") == SQLITE_OK) {
    if (applyInTransaction(changes) && database_->execute("COMMIT") == SQLITE_OK) return true;
  }
  // The message is read before ROLLBACK, which would replace it. The rollback is also needed after
  // a failed COMMIT, which can leave the transaction open.
  log("UserDefaults: writing %@ failed (%@)", file_.string(), database_->errorMessage());
  database_->execute("ROLLBACK");
  return false;
}

bool UserDefaultsDatabase::applyInTransaction(const std::vector<UserDefaultsChange>& changes) {
  for (const auto& change : changes) {
    SqliteStatement* statement = nullptr;
    if (!change.key) {
      statement = &statements_->removeAll;
    } else if (!change.value) {
      statement = &statements_->remove;
      statement->bindText(1, *change.key);
    } else {
      statement = &statements_->replace;
      statement->bindText(1, *change.key);
      bindValue(*statement, 2, 3, *change.value);
    }
    // Deleting an absent key also ends in SQLITE_DONE and counts as success. The reset comes
    // before the check so that a failed statement is not left active when apply() rolls back.
    const int result = statement->step();
    statement->reset();
    if (result != SQLITE_DONE) return false;
  }
  return true;
}

}  // namespace twk
