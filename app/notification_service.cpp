#include "app/notification_service.hpp"

#include "platform/notifications/file_location_source.hpp"
#include "platform/notifications/user_notification_center.hpp"

#include <cstdlib>

void openNotificationCenter(const twk::Container& container) {
  auto display = twk::notificationDisplay();
  if (!display) return;
  auto store = std::make_unique<twk::NotificationStore>(std::filesystem::path(container.libraryDirectory()) /
                                                        "Notifications" / "notifications.db");
  auto center = std::make_shared<twk::UserNotificationCenter>(std::move(store), std::move(display));
  twk::UserNotificationCenter::setCurrentNotificationCenter(center);
  // Region triggers learn the position from the file TANWICK_LOCATION names, for as long
  // as the program runs.
  if (const char* path = std::getenv("TANWICK_LOCATION"); path && *path) {
    static std::shared_ptr<twk::FileLocationSource> source;
    source = std::make_shared<twk::FileLocationSource>(path, center);
    source->start();
  }
}
