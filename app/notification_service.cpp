#include "app/notification_service.hpp"

#include "platform/notifications/user_notification_center.hpp"

void openNotificationCenter(const twk::Container& container) {
  auto display = twk::notificationDisplay();
  if (!display) return;
  auto store = std::make_unique<twk::NotificationStore>(std::filesystem::path(container.libraryDirectory()) /
                                                        "Notifications" / "notifications.db");
  twk::UserNotificationCenter::setCurrentNotificationCenter(
      std::make_shared<twk::UserNotificationCenter>(std::move(store), std::move(display)));
}
