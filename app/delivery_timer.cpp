#include "app/delivery_timer.hpp"

#include "platform/foundation/child_process.hpp"
#include "platform/foundation/log.hpp"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <tuple>

namespace {

std::string environmentOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// The user's service manager listens on this socket of the runtime folder.
bool userManagerReachable() {
  for (const char* tool : {"TANWICK_SYSTEMD_RUN", "TANWICK_SYSTEMCTL"}) {
    if (const char* value = std::getenv(tool); value && *value) return true;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "systemd" / "private", error);
}

std::string calendarText(twk::SystemTime date) {
  const auto seconds = std::chrono::duration<double>(date.time_since_epoch()).count();
  const std::time_t whole = static_cast<std::time_t>(std::ceil(seconds));
  std::tm utc{};
  gmtime_r(&whole, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

// A word of the command as the service manager keeps it: it replaces "$NAME" and
// "${NAME}" with variables when the command runs and reads "$$" as "$". It expands no
// "%" specifiers in a command handed over by systemd-run, so "%" stays as it is.
std::string commandWord(const std::string& word) {
  std::string escaped;
  for (char c : word) {
    escaped += c;
    if (c == '$') escaped += '$';
  }
  return escaped;
}

DeliveryFallback& deliveryFallback() {
  static DeliveryFallback fallback;
  return fallback;
}

}  // namespace

void setDeliveryFallback(DeliveryFallback fallback) { deliveryFallback() = std::move(fallback); }

std::string deliveryUnitName(const std::string& desktopApplicationId) {
  return "tanwick-deliver-" + desktopApplicationId;
}

std::vector<std::string> deliveryTimerCommand(const std::string& tool, const DeliveryTimer& timer,
                                              twk::SystemTime date) {
  std::vector<std::string> command{tool, "--user", "--unit=" + timer.unitName, "--collect",
                                   // The application a click starts runs on after the delivery ends.
                                   "--property=KillMode=process",
                                   // Timers are otherwise let slip by up to a minute.
                                   "--timer-property=AccuracySec=1s", "--on-calendar=" + calendarText(date)};
  // The manager's environment may lack the folder the default containers live in.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    command.push_back(std::string("--setenv=XDG_DATA_HOME=") + data);
  command.emplace_back("--");
  for (const auto& word : {timer.program, std::string("deliver"), timer.bundleDirectory})
    command.push_back(commandWord(word));
  if (timer.dataDirectory) {
    command.emplace_back("--data-dir");
    command.push_back(commandWord(*timer.dataDirectory));
  }
  return command;
}

void armNextDelivery(const DeliveryTimer& timer, std::optional<twk::SystemTime> next) {
  if (!userManagerReachable()) {
    if (deliveryFallback()) {
      deliveryFallback()(timer, next);
      return;
    }
    if (next)
      twk::log(
          "Notifications: no user service manager is reachable; notifications fire only while the application runs");
    return;
  }
  const std::string systemctl = environmentOr("TANWICK_SYSTEMCTL", "systemctl");
  const std::string timerUnit = timer.unitName + ".timer";
  const std::string serviceUnit = timer.unitName + ".service";
  // The old timer goes first: a unit name is taken while its unit is loaded. Either may
  // be gone already, which is no failure.
  std::ignore = twk::runProcess({systemctl, "--user", "--quiet", "stop", timerUnit, serviceUnit});
  std::ignore = twk::runProcess({systemctl, "--user", "--quiet", "reset-failed", timerUnit, serviceUnit});
  if (!next) return;
  const auto command = deliveryTimerCommand(environmentOr("TANWICK_SYSTEMD_RUN", "systemd-run"), timer, *next);
  if (const auto status = twk::runProcess(command); status != 0)
    twk::log("Notifications: the next delivery could not be armed (%@ ended with %d)", command[0], status.value_or(-1));
}

void armDeliveryFor(twk::UserNotificationCenter& center, const DeliveryTimer& timer) {
  if (!center.keepsNotificationsAfterTheRun()) {
    twk::log("Notifications: the store was not opened in this run; the delivery armed before is kept");
    return;
  }
  armNextDelivery(timer, center.nextFireDate());
}
