#pragma once
// `tanwick notifications DIR [--data-dir D]`: what the application's notification centre
// holds, read from its store without running the application: each pending notification
// with its identifier, title and next time, and each delivered one with the time it was
// shown. `arguments` are the words after "notifications".
#include "platform/notifications/notification_store.hpp"

#include <string>
#include <vector>

inline constexpr const char* kTanwickNotificationsUsage = "usage: tanwick notifications DIR [--data-dir D]";

// The listing of `store` as written on standard output, times in local time with
// their distance from `now`.
std::string notificationListing(twk::NotificationStore& store, twk::SystemTime now);

// 0 once listed (also when the application never stored a notification), 1 when the
// bundle is not a folder, 2 for a wrong command line.
int tanwickNotifications(const std::vector<std::string>& arguments);
