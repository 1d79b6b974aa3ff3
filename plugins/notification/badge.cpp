#include "plugins/notification/badge.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/notifications/user_notification_center.hpp"
#include "platform/ui/application.hpp"
#include "plugins/notification/notification_center_queries.hpp"

#include <limits>
#include <tuple>

// The table is a function-local static, built on the first call and shared by later ones.
const TWKActionTable& RMDBadge::actions() const {
  static const auto table = TWKActionTable::of<RMDBadge>({
      {"load", &RMDBadge::load},
      {"save", &RMDBadge::save},
      {"set", &RMDBadge::set},
      {"get", &RMDBadge::get},
      {"clear", &RMDBadge::clear},
      {"check", &RMDBadge::check},
      {"request", &RMDBadge::request},
  });
  return table;
}

void RMDBadge::sendPluginResult(TWKPluginResult::Ptr result, const TWKInvokedUrlCommand& command) {
  if (auto delegate = commandDelegate()) delegate->sendPluginResult(result, command.callbackId());
}

void RMDBadge::load(const TWKInvokedUrlCommand& command) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  auto self = shared_from_this();
  delegate->runInBackground([self, command] {
    auto stored = twk::UserDefaults::standardUserDefaults()->objectForKey(kConfigKey);
    auto* badge = static_cast<RMDBadge*>(self.get());
    // Whatever the page saved comes back as it was saved.
    badge->sendPluginResult(stored ? TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK, *stored)
                                   : TWKPluginResult::resultWithStatus(TWKCommandStatusOK),
                            command);
  });
}

void RMDBadge::save(const TWKInvokedUrlCommand& command) {
  auto delegate = commandDelegate();
  // Stored as given, whatever its type; nothing (or null) takes the stored one away, as
  // storing no object does.
  const auto config = command.argumentAtIndex(0);
  if (!delegate) return;
  delegate->runInBackground([config] {
    auto defaults = twk::UserDefaults::standardUserDefaults();
    // `save` answers nothing; the store logs a configuration it cannot keep.
    std::ignore = config ? defaults->setObject(*config, kConfigKey) : defaults->removeObjectForKey(kConfigKey);
  });
}

// Sets the number and answers in one main-loop task, so the page hears back after the change. The
// weak reference lets the plug-in go away first: the number is still applied and just the answer
// is skipped.
void RMDBadge::setBadge(long number, const TWKInvokedUrlCommand& command) {
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  twk::mainRunLoop().post([weakSelf, number, command] {
    if (auto application = twk::Application::shared()) application->setApplicationIconBadgeNumber(number);
    if (auto self = std::static_pointer_cast<RMDBadge>(weakSelf.lock()))
      self->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsDouble(TWKCommandStatusOK, number), command);
  });
}

void RMDBadge::set(const TWKInvokedUrlCommand& command) {
  // No number at all (nothing or null) reads as 0, as a text that is not one does.
  const auto value = command.argumentAtIndex(0).value_or(Json(0));
  // The id parser turns the argument into a 64-bit number, which is then clamped to the 32-bit
  // range: 3000000000 becomes 2147483647.
  const auto number = RMDNotificationCenterQueries::notificationId(value);
  setBadge(static_cast<long>(std::clamp<std::int64_t>(number, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max())),
           command);
}

void RMDBadge::get(const TWKInvokedUrlCommand& command) {
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  twk::mainRunLoop().post([weakSelf, command] {
    auto application = twk::Application::shared();
    // Without a shared application the answer is 0, the same as for a cleared badge.
    const double number = application ? static_cast<double>(application->applicationIconBadgeNumber()) : 0;
    if (auto self = std::static_pointer_cast<RMDBadge>(weakSelf.lock()))
      self->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsDouble(TWKCommandStatusOK, number), command);
  });
}

void RMDBadge::clear(const TWKInvokedUrlCommand& command) { setBadge(0, command); }

void RMDBadge::check(const TWKInvokedUrlCommand& command) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  auto self = shared_from_this();
  delegate->runInBackground([self, command] {
    const auto settings = twk::UserNotificationCenter::currentNotificationCenter()->notificationSettings();
    // Both conditions must hold: an authorized application whose badge setting is off still
    // answers false.
    const bool permitted = settings.authorizationStatus == twk::AuthorizationStatus::Authorized &&
                           settings.badgeSetting == twk::NotificationSetting::Enabled;
    static_cast<RMDBadge*>(self.get())
        ->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsBool(TWKCommandStatusOK, permitted), command);
  });
}

void RMDBadge::request(const TWKInvokedUrlCommand& command) {
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  // The answer may arrive after the plug-in is gone, so the handler holds it weakly.
  twk::UserNotificationCenter::currentNotificationCenter()->requestAuthorization([weakSelf, command](bool granted) {
    if (auto self = std::static_pointer_cast<RMDBadge>(weakSelf.lock()))
      self->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsBool(TWKCommandStatusOK, granted), command);
  });
}
