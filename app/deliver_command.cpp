#include "app/deliver_command.hpp"

#include "app/application_home.hpp"
#include "app/delivery_display.hpp"
#include "app/delivery_now.hpp"
#include "app/delivery_timer.hpp"
#include "app/tanwick_main.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/child_process.hpp"
#include "platform/foundation/log.hpp"
#include "platform/gtk/desktop_application_id.hpp"
#include "platform/gtk/desktop_notification_display.hpp"
#include "platform/notifications/user_notification_center.hpp"

#include <filesystem>

namespace {

// Long enough for a person away from the desk to come back to a banner left on screen.
constexpr double kLongestWaitSeconds = 30 * 60;

// Asks the kernel for the path of the running executable, so a child or timer starts the same
// program. If the link cannot be read, the bare name is used instead.
std::string thisProgram() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("tanwick") : path.string();
}

// Makes the path independent of the working directory and folds its dots: "../b" seen from /home/a
// becomes /home/b. On an error the path is returned as it was given.
std::string absolutePath(const std::string& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

void makeEverythingDueNow(const std::string& bundleDirectory, const std::optional<std::string>& dataDirectory) {
  auto bundle = twk::Bundle::bundleWithPath(bundleDirectory);
  if (!bundle) return;  // the delivery says so when it opens the bundle
  const auto file = notificationStoreFile(applicationHome(*bundle, dataDirectory));
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  twk::NotificationStore store(file);
  const auto seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  twk::log("Notifications: --now: %d pending notifications are due now",
           static_cast<int>(makePendingDueNow(store, seconds)));
}

}  // namespace

int tanwickDeliver(const std::vector<std::string>& arguments, const std::vector<std::string>& desktopArguments,
                   twk::GLibRunLoop& loop) {
  std::optional<std::string> dataDirectory;
  bool now = false;
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--now") {
      now = true;
    } else if (arguments[i] == "--data-dir" && i + 1 < arguments.size()) {
      dataDirectory = absolutePath(arguments[++i]);
    } else {
      twk::log("%@", kTanwickDeliverUsage);
      return 2;
    }
  }
  if (arguments.empty()) {
    twk::log("%@", kTanwickDeliverUsage);
    return 2;
  }
  const std::string bundleDirectory = absolutePath(arguments[0]);
  if (now) makeEverythingDueNow(bundleDirectory, dataDirectory);

  std::vector<pid_t> started;
  auto opener = [&](const std::string& identifier, const std::string& action, const std::optional<std::string>& text) {
    std::vector<std::string> command{thisProgram(), "run", bundleDirectory};
    if (dataDirectory) command.insert(command.end(), {"--data-dir", *dataDirectory});
    command.insert(command.end(), {"--notification", identifier});
    if (action != twk::NotificationDefaultActionIdentifier)
      command.insert(command.end(), {"--notification-action", action});
    if (text) command.insert(command.end(), {"--notification-text", *text});
    command.insert(command.end(), desktopArguments.begin(), desktopArguments.end());
    if (auto process = twk::startProcess(command)) started.push_back(*process);
  };
  auto display = DeliveryDisplay::create(std::make_shared<twk::DesktopNotificationDisplay>(), opener);
  twk::setNotificationDisplay(display);
  if (!openApplicationData(bundleDirectory, dataDirectory)) return 1;

  // Opening the centre fires what is due on the loop's first turns; this comes after.
  bool firedDue = false;
  twk::mainRunLoop().post([&] { firedDue = true; });
  loop.runUntil([&] { return firedDue; }, kLongestWaitSeconds);
  if (display->unanswered().empty())
    twk::log("Notifications: nothing was due; the delivery ends");
  else
    twk::log("Notifications: waiting for the answers to %d shown notifications (at most %d minutes)",
             static_cast<int>(display->unanswered().size()), static_cast<int>(kLongestWaitSeconds / 60));
  if (!loop.runUntil([&] { return display->unanswered().empty(); }, kLongestWaitSeconds))
    twk::log("Notifications: %d shown notifications were not answered in time; the delivery ends",
             static_cast<int>(display->unanswered().size()));
  // The applications it started share this run's session; the next delivery waits for their end.
  for (pid_t process : started) (void)twk::waitForProcess(process);
  armApplicationDelivery(bundleDirectory, dataDirectory);
  // The display's answers go to this function's state: nothing may reach it from now on.
  twk::UserNotificationCenter::setCurrentNotificationCenter(nullptr);
  twk::setNotificationDisplay(nullptr);
  return 0;
}

void armApplicationDelivery(const std::string& bundleDirectory, const std::optional<std::string>& dataDirectory) {
  auto center = twk::UserNotificationCenter::installedNotificationCenter();
  auto bundle = twk::Bundle::mainBundle();
  auto container = twk::Container::current();
  if (!center || !bundle || !container) return;
  DeliveryTimer timer{
      deliveryUnitName(twk::desktopApplicationId(bundle->bundleIdentifier(), container->homeDirectory())),
      thisProgram(), absolutePath(bundleDirectory),
      dataDirectory ? std::optional(absolutePath(*dataDirectory)) : std::nullopt};
  armDeliveryFor(*center, timer);
}
