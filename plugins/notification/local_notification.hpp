#pragma once
// The page's local notifications: schedule, update, clear, cancel and query them, ask
// for permission, register action groups, and hear what happens to them. The plug-in
// is the notification centre's delegate and turns its callbacks into event statements
// in the page; events that come before the page says it is ready wait in a queue and
// reach the page in order when it does. A tap that starts the application is kept for
// the page to read at start-up (`launch`).
#include "host/plugin.hpp"
#include "platform/notifications/user_notification_center.hpp"
#include "plugins/notification/notification_center_queries.hpp"
#include "plugins/notification/notification_content.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class RMDLocalNotification : public TWKPlugin, public twk::UserNotificationCenterDelegate {
 public:
  RMDLocalNotification() : TWKPlugin("RMDLocalNotification") {}

  const TWKActionTable& actions() const override;
  void pluginInitialize() override;

  void launch(const TWKInvokedUrlCommand& command);
  void ready(const TWKInvokedUrlCommand& command);
  void schedule(const TWKInvokedUrlCommand& command);
  void update(const TWKInvokedUrlCommand& command);
  void clear(const TWKInvokedUrlCommand& command);
  void clearAll(const TWKInvokedUrlCommand& command);
  void cancel(const TWKInvokedUrlCommand& command);
  void cancelAll(const TWKInvokedUrlCommand& command);
  void type(const TWKInvokedUrlCommand& command);
  void ids(const TWKInvokedUrlCommand& command);
  void scheduledIds(const TWKInvokedUrlCommand& command);
  void triggeredIds(const TWKInvokedUrlCommand& command);
  void notification(const TWKInvokedUrlCommand& command);
  void notifications(const TWKInvokedUrlCommand& command);
  void scheduledNotifications(const TWKInvokedUrlCommand& command);
  void triggeredNotifications(const TWKInvokedUrlCommand& command);
  void check(const TWKInvokedUrlCommand& command);
  void request(const TWKInvokedUrlCommand& command);
  // The page's "actions" action: registers an action group as a category.
  void registerActions(const TWKInvokedUrlCommand& command);

  void willPresentNotification(const twk::NotificationRequest& request,
                               std::function<void(unsigned options)> completion) override;
  void didReceiveNotificationResponse(const twk::NotificationResponse& response,
                                      std::function<void()> completion) override;

  void fireEvent(const std::string& event, const std::optional<twk::NotificationRequest>& request = std::nullopt,
                 Json data = Json::object());

  bool deviceready() const;
  bool isActive() const;
  std::vector<std::string> eventQueue() const;
  std::optional<std::pair<std::int64_t, std::string>> launchDetails() const;

 private:
  // Adds the contents' categories and requests to the centre; the requests as added.
  std::vector<twk::NotificationRequest> addToCenter(const std::vector<RMDNotificationContent>& contents);
  void ids(const TWKInvokedUrlCommand& command, unsigned type);
  void notifications(const TWKInvokedUrlCommand& command, unsigned type);
  void execCallback(const TWKInvokedUrlCommand& command);
  void send(const TWKPluginResult::Ptr& result, const TWKInvokedUrlCommand& command);
  void background(std::function<void()> work);
  void resetBadge();
  RMDNotificationOptions::TwkfileResolver twkfileResolver();

  std::shared_ptr<twk::UserNotificationCenter> center_;
  mutable std::mutex mutex_;
  bool deviceready_ = false;
  bool isActive_ = false;
  std::vector<std::string> eventQueue_;
  std::optional<std::pair<std::int64_t, std::string>> launchDetails_;
};
