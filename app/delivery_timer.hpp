#pragma once
// Notifications whose time comes while the application is closed: when it ends, the
// next delivery is armed as a transient systemd user timer that runs `tanwick deliver`
// for the application at that date. Each application has one such timer, under a stable
// unit name, replaced whenever the application ends (and taken away when nothing is
// pending any more). Without a reachable user service manager the fallback arms it
// instead (setDeliveryFallback).
//
// TANWICK_SYSTEMD_RUN and TANWICK_SYSTEMCTL name programs used instead of `systemd-run`
// and `systemctl` (tests record what would be asked); either one being set counts as a
// reachable manager.
#include "platform/notifications/notification_types.hpp"
#include "platform/notifications/user_notification_center.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct DeliveryTimer {
  // The transient unit's name, without the .timer / .service suffix.
  std::string unitName;
  // The tanwick program to run, and the application it delivers for.
  std::string program;
  std::string bundleDirectory;
  std::optional<std::string> dataDirectory;
};

// The unit name for the application known on the desktop as `desktopApplicationId`.
std::string deliveryUnitName(const std::string& desktopApplicationId);

// The systemd-run command that arms `timer` for `date` (rounded up to the whole second,
// so that the notification is due when the delivery runs); `tool` is the program run.
std::vector<std::string> deliveryTimerCommand(const std::string& tool, const DeliveryTimer& timer,
                                              twk::SystemTime date);

// What arms the next delivery where no user service manager is reachable (the program
// installs the autostart entry of delivery_autostart.hpp). Without one nothing is
// armed, and the program says that notifications fire only while the application runs.
using DeliveryFallback = std::function<void(const DeliveryTimer& timer, std::optional<twk::SystemTime> next)>;
void setDeliveryFallback(DeliveryFallback fallback);

// Replaces the application's timer by one for `next`, or takes it away when absent.
void armNextDelivery(const DeliveryTimer& timer, std::optional<twk::SystemTime> next);

// Replaces the application's timer by one for the centre's next date. A centre whose
// lists stayed in memory this run leaves the timer armed before as it is: the file it
// could not read may still hold what that timer waits for.
void armDeliveryFor(twk::UserNotificationCenter& center, const DeliveryTimer& timer);
