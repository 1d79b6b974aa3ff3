#include "platform/notifications/notification_display.hpp"

namespace twk {

namespace {
std::shared_ptr<NotificationDisplay>& installed() {
  static std::shared_ptr<NotificationDisplay> display;
  return display;
}
}  // namespace

std::shared_ptr<NotificationDisplay> notificationDisplay() { return installed(); }

void setNotificationDisplay(std::shared_ptr<NotificationDisplay> display) { installed() = std::move(display); }

}  // namespace twk
