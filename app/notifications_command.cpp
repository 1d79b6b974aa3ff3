#include "app/notifications_command.hpp"

#include "app/application_home.hpp"
#include "platform/foundation/bundle.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

double secondsOf(twk::SystemTime time) { return std::chrono::duration<double>(time.time_since_epoch()).count(); }

std::string localTime(double seconds) {
  const std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
  std::tm local{};
  localtime_r(&whole, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  return text;
}

std::string distance(double seconds) {
  const double amount = std::fabs(seconds);
  const struct {
    double size;
    const char* unit;
  } units[] = {{86400, "d"}, {3600, "h"}, {60, "min"}, {1, "s"}};
  std::string text = "0 s";
  for (const auto& unit : units) {
    if (amount >= unit.size || unit.size == 1) {
      text = std::to_string(static_cast<long>(amount / unit.size)) + " " + unit.unit;
      break;
    }
  }
  return seconds >= 0 ? "in " + text : "due " + text + " ago";
}

std::string titled(const twk::NotificationRequest& request) {
  return "  " + request.identifier + "  \"" + request.content.title + "\"";
}

}  // namespace

std::string notificationListing(twk::NotificationStore& store, twk::SystemTime now) {
  const auto pending = store.pending();
  const auto delivered = store.delivered();
  std::string text = "Pending (" + std::to_string(pending.size()) + "):\n";
  for (const auto& entry : pending) {
    text += titled(entry.request);
    if (entry.nextFireDate)
      text +=
          "  next " + localTime(*entry.nextFireDate) + " (" + distance(*entry.nextFireDate - secondsOf(now)) + ")\n";
    else
      text += "  no next time: no clock fires it (a region trigger, or one that has ended)\n";
  }
  text += "Delivered (" + std::to_string(delivered.size()) + "):\n";
  for (const auto& notification : delivered)
    text += titled(notification.request) + "  shown " + localTime(secondsOf(notification.date)) + "\n";
  return text;
}

int tanwickNotifications(const std::vector<std::string>& arguments) {
  const bool withData = arguments.size() == 3 && arguments[1] == "--data-dir";
  if (arguments.size() != 1 && !withData) {
    std::fprintf(stderr, "%s\n", kTanwickNotificationsUsage);
    return 2;
  }
  auto bundle = twk::Bundle::bundleWithPath(arguments[0]);
  if (!bundle) {
    std::fprintf(stderr, "The application bundle %s is not a folder.\n", arguments[0].c_str());
    return 1;
  }
  const auto file =
      notificationStoreFile(applicationHome(*bundle, withData ? std::optional(arguments[2]) : std::nullopt));
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    std::printf("No notifications: %s does not exist (the application has not used notifications with this data).\n",
                file.c_str());
    return 0;
  }
  twk::NotificationStore store(file);
  std::printf("%s", notificationListing(store, std::chrono::system_clock::now()).c_str());
  return 0;
}
