#pragma once
// The page's view of the notification centre: lists, finding and classifying by id,
// options given back as the page sent them, clearing and cancelling. Queries walk the
// pending list before the delivered one, so a repeating notification that has fired
// and is scheduled again appears in both.
#include "platform/notifications/user_notification_center.hpp"

#include <cstdint>
#include <optional>
#include <vector>

// 0 all, 1 scheduled (pending), 2 triggered (delivered), 3 unknown.
enum RMDNotificationType : unsigned {
  RMDNotificationTypeAll = 0,
  RMDNotificationTypeScheduled = 1,
  RMDNotificationTypeTriggered = 2,
  RMDNotificationTypeUnknown = 3,
};

class RMDNotificationCenterQueries {
 public:
  explicit RMDNotificationCenterQueries(std::shared_ptr<twk::UserNotificationCenter> center)
      : center_(std::move(center)) {}

  // The category set becomes exactly "GENERAL" with the custom dismiss action.
  void registerGeneralNotificationCategory();
  // Adds or replaces one category; none changes nothing.
  void addNotificationCategory(const std::optional<twk::NotificationCategory>& category);

  std::vector<twk::NotificationRequest> getNotificationsByType(unsigned type);
  std::vector<Json> getNotificationIdsByType(unsigned type);
  // The first stored request (pending first) whose id has the same decimal text. Here and
  // below, an id that names no notification (`wantedNotificationId`) matches nothing.
  std::optional<twk::NotificationRequest> getNotificationWithId(const Json& id);
  RMDNotificationType getTypeOfNotificationWithId(const Json& id);
  std::vector<Json> getNotificationOptionsByType(unsigned type);
  // In the store's order; ids that match nothing contribute nothing.
  std::vector<Json> getNotificationOptionsById(const Json& ids);

  void clearNotification(const twk::NotificationRequest& request);
  void clearAllNotifications();
  void cancelNotification(const twk::NotificationRequest& request);
  void cancelAllNotifications();

  // An id as the page sends it (number or numeric text) as a number.
  static std::int64_t notificationId(const Json& id);
  // The stored id an id the page asks for names: a whole number, or a text that spells
  // one, read as a stored "id" is. Anything else (a text that is no number, a fraction,
  // null, a boolean, a container) names no notification.
  static std::optional<std::int64_t> wantedNotificationId(const Json& id);

 private:
  std::shared_ptr<twk::UserNotificationCenter> center_;
};
