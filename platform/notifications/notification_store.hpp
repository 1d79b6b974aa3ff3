#pragma once
// The notification centre's lists on disk: pending requests with the time each fires
// next, delivered notifications, the category set and the authorisation answer, in one
// SQLite database. A file that is not a readable database is moved aside (and logged),
// so a damaged store never stops the program and its bytes stay for inspection. A file
// that merely cannot be opened now (another program's lock, a full disk, no file
// descriptors left) is kept as it is: the run works on lists in memory, and the next
// run finds the file's notifications, categories, answers and badge again.
//
// Not locked: the centre serialises every use.
#include "platform/foundation/result.hpp"
#include "platform/foundation/sqlite_database.hpp"
#include "platform/notifications/notification_types.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

enum class NotificationStoreError {
  Unavailable,  // the store's file could not be opened
  WriteFailed,  // SQLite refused the change (logged)
};
using NotificationStoreResult = Result<void, NotificationStoreError>;

struct PendingNotification {
  NotificationRequest request;
  // Seconds since 1970 of the next firing; absent for one that no clock fires.
  std::optional<double> nextFireDate;
};

class NotificationStore {
 public:
  // ":memory:" keeps the lists in memory only.
  explicit NotificationStore(std::filesystem::path file);
  ~NotificationStore();
  NotificationStore(const NotificationStore&) = delete;
  NotificationStore& operator=(const NotificationStore&) = delete;

  bool isOpen() const { return database_ != nullptr; }
  // Whether the lists are in the file, and so outlast the run (not when they are kept in
  // memory, as asked or because the file could not be opened).
  bool outlastsTheRun() const { return outlastsTheRun_; }

  // Pending and delivered lists in the order their entries were last written.
  std::vector<PendingNotification> pending();
  // The pending entries that fire next at or before `seconds` since 1970, in list order.
  std::vector<PendingNotification> pendingDueBy(double seconds);
  // The pending entries that no clock fires (region triggers among them), in list order.
  std::vector<PendingNotification> pendingWithoutDate();
  // The earliest next firing of a pending entry, in seconds since 1970.
  std::optional<double> earliestFireDate();
  std::vector<DeliveredNotification> delivered();
  std::vector<NotificationCategory> categories();

  // Adds or replaces the entry with the request's identifier.
  NotificationStoreResult putPending(const PendingNotification& entry);
  NotificationStoreResult putDelivered(const DeliveredNotification& notification);
  NotificationStoreResult removePending(const std::vector<std::string>& identifiers);
  NotificationStoreResult removeDelivered(const std::vector<std::string>& identifiers);
  NotificationStoreResult removeAllPending();
  NotificationStoreResult removeAllDelivered();
  NotificationStoreResult setCategories(const std::vector<NotificationCategory>& categories);

  std::optional<std::string> setting(const std::string& key);
  NotificationStoreResult setSetting(const std::string& key, const std::string& value);

  // Runs `work` as one transaction: many writes cost one commit.
  NotificationStoreResult inTransaction(const std::function<NotificationStoreResult()>& work);

 private:
  void open();
  NotificationStoreResult run(SqliteStatement& statement);
  // The pending entries a query selects; `bound` is its parameter 1 when given.
  std::vector<PendingNotification> pendingWhere(const char* sql, std::optional<double> bound);
  NotificationStoreResult removeIdentifiers(const char* sql, const std::vector<std::string>& identifiers);

  std::filesystem::path file_;
  std::unique_ptr<SqliteDatabase> database_;
  bool inTransaction_ = false;
  bool outlastsTheRun_ = false;
};

}  // namespace twk
