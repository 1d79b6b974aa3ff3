#include "app/notification_service.hpp"

#include "app/application_home.hpp"

#include "platform/notifications/file_location_source.hpp"
#include "platform/notifications/user_notification_center.hpp"

#include <cstdlib>

std::shared_ptr<twk::LocationSource> regionTriggerLocationSource() {
  // A variable that is set but empty counts as unset and falls through to the service.
  if (const char* path = std::getenv("TANWICK_LOCATION"); path && *path)
    return std::make_shared<twk::FileLocationSource>(path);
  return twk::locationService();
}

void openNotificationCenter(const twk::Container& container) {
  auto display = twk::notificationDisplay();
  if (!display) return;
  auto store = std::make_unique<twk::NotificationStore>(notificationStoreFile(container.homeDirectory()));
  auto center = std::make_shared<twk::UserNotificationCenter>(std::move(store), std::move(display));
  twk::UserNotificationCenter::setCurrentNotificationCenter(center);
  // The source lasts as long as the program, ending before the centre and the run loop.
  static std::shared_ptr<twk::LocationSource> source;
  source = regionTriggerLocationSource();
  center->setLocationSource(source);
}
