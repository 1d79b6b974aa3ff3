#include "platform/notifications/notification_store.hpp"

#include "platform/foundation/log.hpp"
#include "platform/notifications/notification_dates.hpp"

#include <tuple>

#include <sqlite3.h>

namespace twk {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS pending (seq INTEGER PRIMARY KEY AUTOINCREMENT, identifier TEXT UNIQUE NOT NULL,"
    " request TEXT NOT NULL, next_fire REAL);"
    "CREATE TABLE IF NOT EXISTS delivered (seq INTEGER PRIMARY KEY AUTOINCREMENT, identifier TEXT UNIQUE NOT NULL,"
    " request TEXT NOT NULL, date REAL NOT NULL);"
    "CREATE TABLE IF NOT EXISTS categories (identifier TEXT PRIMARY KEY NOT NULL, category TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
    // Arming asks for the earliest and the due dates at every change: an index answers them
    // without reading the whole list.
    "CREATE INDEX IF NOT EXISTS pending_by_next_fire ON pending (next_fire);";

// Gives nothing for text that is not JSON or not a request, so a caller can skip one row and keep
// the rest.
std::optional<NotificationRequest> requestFromText(const std::string& text) {
  auto json = decodeJson(text);
  return json ? decodeRequest(*json) : std::nullopt;
}

}  // namespace

NotificationStore::NotificationStore(std::filesystem::path file) : file_(std::move(file)) { open(); }

NotificationStore::~NotificationStore() = default;

void NotificationStore::open() {
  std::string problem;
  bool damaged = false;
  auto openFile = [&](const std::string& path) {
    auto opened = openStoreDatabase(path, {kSchema});
    if (opened) return std::move(opened.value());
    problem = opened.error().problem;
    damaged = opened.error().damaged;
    return std::unique_ptr<SqliteDatabase>();
  };
  std::error_code error;
  if (file_ != ":memory:") std::filesystem::create_directories(file_.parent_path(), error);
  if (error) {
    problem = error.message();
  } else {
    database_ = openFile(file_.string());
  }
  if (!database_ && damaged) {
    if (auto aside = moveDatabaseAside(file_)) {
      log("Notifications: %@ is not a readable database (%@); moved it aside to %@", file_.string(), problem,
          aside->string());
      database_ = openFile(file_.string());
    } else {
      problem = aside.error().message();
    }
  }
  outlastsTheRun_ = database_ && file_ != ":memory:";
  if (database_ || file_ == ":memory:") return;
  // A full disk or another program's lock may pass: the file and what it holds stay for
  // the next run, and this one keeps its notifications in memory.
  log("Notifications: cannot open %@ (%@); notifications are kept in memory until the program ends", file_.string(),
      problem);
  database_ = openFile(":memory:");
}

// Steps the statement once and resets it, so that a loop can bind the next values and run it
// again. A returned row counts as success too.
NotificationStoreResult NotificationStore::run(SqliteStatement& statement) {
  const int result = statement.step();
  statement.reset();
  if (result == SQLITE_DONE || result == SQLITE_ROW) return {};
  log("Notifications: writing %@ failed (%@)", file_.string(), database_->errorMessage());
  return NotificationStoreError::WriteFailed;
}

std::vector<PendingNotification> NotificationStore::pendingWhere(const char* sql, std::optional<double> bound) {
  std::vector<PendingNotification> list;
  if (!database_) return list;
  auto select = database_->prepare(sql);
  if (bound) select.bindDouble(1, *bound);
  while (select.step() == SQLITE_ROW) {
    // An entry this version cannot read stays stored; it is only left out of the list.
    auto request = requestFromText(select.columnText(0));
    if (!request) continue;
    list.push_back(
        {std::move(*request), select.columnInteger(1) ? std::nullopt : std::optional(select.columnDouble(2))});
  }
  return list;
}

std::vector<PendingNotification> NotificationStore::pending() {
  return pendingWhere("SELECT request, next_fire IS NULL, next_fire FROM pending ORDER BY seq", std::nullopt);
}

std::vector<PendingNotification> NotificationStore::pendingDueBy(double seconds) {
  // Named, the index is used even though list order could be had from a scan.
  return pendingWhere(
      "SELECT request, 0, next_fire FROM pending INDEXED BY pending_by_next_fire WHERE next_fire <= ?1 ORDER BY seq",
      seconds);
}

std::vector<PendingNotification> NotificationStore::pendingWithoutDate() {
  return pendingWhere("SELECT request, 1, NULL FROM pending WHERE next_fire IS NULL ORDER BY seq", std::nullopt);
}

std::optional<double> NotificationStore::earliestFireDate() {
  if (!database_) return std::nullopt;
  auto select =
      database_->prepare("SELECT next_fire FROM pending WHERE next_fire IS NOT NULL ORDER BY next_fire LIMIT 1");
  if (select.step() != SQLITE_ROW) return std::nullopt;
  return select.columnDouble(0);
}

std::vector<DeliveredNotification> NotificationStore::delivered() {
  std::vector<DeliveredNotification> list;
  if (!database_) return list;
  auto select = database_->prepare("SELECT request, date FROM delivered ORDER BY seq");
  while (select.step() == SQLITE_ROW) {
    auto request = requestFromText(select.columnText(0));
    if (request) list.push_back({dateOfSeconds(select.columnDouble(1)), std::move(*request)});
  }
  return list;
}

std::vector<NotificationCategory> NotificationStore::categories() {
  std::vector<NotificationCategory> list;
  if (!database_) return list;
  auto select = database_->prepare("SELECT category FROM categories ORDER BY identifier");
  while (select.step() == SQLITE_ROW) {
    auto json = decodeJson(select.columnText(0));
    auto category = json ? decodeCategory(*json) : std::nullopt;
    if (category) list.push_back(std::move(*category));
  }
  return list;
}

NotificationStoreResult NotificationStore::putPending(const PendingNotification& entry) {
  if (!database_) return NotificationStoreError::Unavailable;
  // A replaced request keeps its place in the list.
  auto insert = database_->prepare(
      "INSERT INTO pending (identifier, request, next_fire) VALUES (?1, ?2, ?3) ON CONFLICT (identifier) DO UPDATE "
      "SET request = excluded.request, next_fire = excluded.next_fire");
  insert.bindText(1, entry.request.identifier);
  // -1 writes compact JSON. The replace handler substitutes invalid UTF-8, for which the library's
  // default is to throw.
  insert.bindText(2, encodeRequest(entry.request).dump(-1, ' ', false, Json::error_handler_t::replace));
  // A parameter left unbound is NULL in SQLite, so replacing a dated request with one that has no
  // date also clears the old date.
  if (entry.nextFireDate) insert.bindDouble(3, *entry.nextFireDate);
  return run(insert);
}

NotificationStoreResult NotificationStore::putDelivered(const DeliveredNotification& notification) {
  if (!database_) return NotificationStoreError::Unavailable;
  // Unlike the upsert in putPending, OR REPLACE deletes the old row and inserts one with a higher
  // seq, so a repeated identifier moves to the end. Writing A, B, A lists B, A here, but A, B
  // among the pending.
  auto insert = database_->prepare("INSERT OR REPLACE INTO delivered (identifier, request, date) VALUES (?1, ?2, ?3)");
  insert.bindText(1, notification.request.identifier);
  insert.bindText(2, encodeRequest(notification.request).dump(-1, ' ', false, Json::error_handler_t::replace));
  insert.bindDouble(3, secondsSince1970(notification.date));
  return run(insert);
}

// `sql` must take the identifier as its only parameter. An identifier without a row is no error,
// because a DELETE that matches nothing still completes.
NotificationStoreResult NotificationStore::removeIdentifiers(const char* sql,
                                                             const std::vector<std::string>& identifiers) {
  if (!database_) return NotificationStoreError::Unavailable;
  return inTransaction([&]() -> NotificationStoreResult {
    auto remove = database_->prepare(sql);
    for (const auto& identifier : identifiers) {
      remove.bindText(1, identifier);
      TWK_TRY(run(remove));
    }
    return {};
  });
}

NotificationStoreResult NotificationStore::removePending(const std::vector<std::string>& identifiers) {
  return removeIdentifiers("DELETE FROM pending WHERE identifier = ?1", identifiers);
}

NotificationStoreResult NotificationStore::removeDelivered(const std::vector<std::string>& identifiers) {
  return removeIdentifiers("DELETE FROM delivered WHERE identifier = ?1", identifiers);
}

// A single DELETE is atomic in SQLite by itself, so no transaction is needed.
NotificationStoreResult NotificationStore::removeAllPending() {
  if (!database_) return NotificationStoreError::Unavailable;
  auto remove = database_->prepare("DELETE FROM pending");
  return run(remove);
}

NotificationStoreResult NotificationStore::removeAllDelivered() {
  if (!database_) return NotificationStoreError::Unavailable;
  auto remove = database_->prepare("DELETE FROM delivered");
  return run(remove);
}

// Replaces the whole set: an empty list leaves no categories, and of two with the same identifier
// the later one stays. If an insert fails, the rollback also brings back the rows deleted first.
NotificationStoreResult NotificationStore::setCategories(const std::vector<NotificationCategory>& categories) {
  if (!database_) return NotificationStoreError::Unavailable;
  return inTransaction([&]() -> NotificationStoreResult {
    auto clear = database_->prepare("DELETE FROM categories");
    TWK_TRY(run(clear));
    auto insert = database_->prepare("INSERT OR REPLACE INTO categories (identifier, category) VALUES (?1, ?2)");
    for (const auto& category : categories) {
      insert.bindText(1, category.identifier);
      insert.bindText(2, encodeCategory(category).dump(-1, ' ', false, Json::error_handler_t::replace));
      TWK_TRY(run(insert));
    }
    return {};
  });
}

std::optional<std::string> NotificationStore::setting(const std::string& key) {
  if (!database_) return std::nullopt;
  auto select = database_->prepare("SELECT value FROM settings WHERE key = ?1");
  select.bindText(1, key);
  // An absent key and a failed read give the same empty answer.
  if (select.step() != SQLITE_ROW) return std::nullopt;
  return select.columnText(0);
}

NotificationStoreResult NotificationStore::setSetting(const std::string& key, const std::string& value) {
  if (!database_) return NotificationStoreError::Unavailable;
  auto insert = database_->prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
  insert.bindText(1, key);
  insert.bindText(2, value);
  return run(insert);
}

NotificationStoreResult NotificationStore::inTransaction(const std::function<NotificationStoreResult()>& work) {
  if (!database_) return NotificationStoreError::Unavailable;
  // Inside an open transaction the work simply joins it.
  if (inTransaction_) return work();
  // IMMEDIATE takes the write lock now, so a lock held by another connection shows before any work
  // has run.
  if (database_->execute("BEGIN IMMEDIATE") != SQLITE_OK) return NotificationStoreError::WriteFailed;
  // While this is set, nested calls run their work directly, as SQLite refuses a BEGIN inside a
  // transaction. A nested failure is undone only if the outer work returns it.
  inTransaction_ = true;
  auto result = work();
  inTransaction_ = false;
  // Failed work skips the commit. A failed commit can leave the transaction open, so it is rolled
  // back as well, or the next BEGIN would fail.
  if (!result || database_->execute("COMMIT") != SQLITE_OK) {
    std::ignore = database_->execute("ROLLBACK");  // the failure reported is the work's or the commit's
    return result ? NotificationStoreError::WriteFailed : result;
  }
  return {};
}

}  // namespace twk
