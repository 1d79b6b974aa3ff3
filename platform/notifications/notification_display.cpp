/*
 * Keeps the process-wide notification display in a file-local holder and hands it out as a shared
 * pointer that the receiver can keep.
 */
#include "platform/notifications/notification_display.hpp"

#include "platform/foundation/installed.hpp"

namespace twk {

namespace {
Installed<NotificationDisplay> installed("notification display");
}  // namespace

std::shared_ptr<NotificationDisplay> notificationDisplay() { return installed.current(); }

void setNotificationDisplay(std::shared_ptr<NotificationDisplay> display) { installed.set(std::move(display)); }

}  // namespace twk
