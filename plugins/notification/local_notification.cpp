#include "plugins/notification/local_notification.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/ui/application.hpp"
#include "platform/ui/application_notifications.hpp"
#include "plugins/file/file_plugin_road.hpp"

namespace {

// The placeholders are filled in order, the event name first. The second one receives the whole
// remaining argument list, which is one or two JSON values.
constexpr const char* kEventStatement = "tanwick.plugins.notification.local.core.fireEvent('%@', %@)";
constexpr const char* kLaunchDetailsStatement =
    "tanwick.plugins.notification.local.launchDetails = {id:%@, action:'%@'}";
constexpr const char* kUpdatedAtKey = "updatedAt";

// Arguments that are not an array become an empty one, so the loops over them simply do nothing.
Json argumentsOf(const TWKInvokedUrlCommand& command) {
  return command.arguments().is_array() ? command.arguments() : Json::array();
}

Json arrayOf(const std::vector<Json>& values) {
  Json array = Json::array();
  for (const auto& value : values) array.push_back(value);
  return array;
}

// Takes the time from the main run loop's clock instead of the system clock, so time stamps agree
// with the loop.
std::int64_t millisecondsNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(twk::mainRunLoop().date().time_since_epoch()).count();
}

}  // namespace

const TWKActionTable& RMDLocalNotification::actions() const {
  // ids and notifications are overloaded with a private-style helper that also takes a type, so
  // the casts pick the one-argument form. The page's "actions" maps to registerActions because
  // actions() already names this table.
  static const auto table = TWKActionTable::of<RMDLocalNotification>({
      {"launch", &RMDLocalNotification::launch},
      {"ready", &RMDLocalNotification::ready},
      {"schedule", &RMDLocalNotification::schedule},
      {"update", &RMDLocalNotification::update},
      {"clear", &RMDLocalNotification::clear},
      {"clearAll", &RMDLocalNotification::clearAll},
      {"cancel", &RMDLocalNotification::cancel},
      {"cancelAll", &RMDLocalNotification::cancelAll},
      {"type", &RMDLocalNotification::type},
      {"ids", static_cast<void (RMDLocalNotification::*)(const TWKInvokedUrlCommand&)>(&RMDLocalNotification::ids)},
      {"scheduledIds", &RMDLocalNotification::scheduledIds},
      {"triggeredIds", &RMDLocalNotification::triggeredIds},
      {"notification", &RMDLocalNotification::notification},
      {"notifications",
       static_cast<void (RMDLocalNotification::*)(const TWKInvokedUrlCommand&)>(&RMDLocalNotification::notifications)},
      {"scheduledNotifications", &RMDLocalNotification::scheduledNotifications},
      {"triggeredNotifications", &RMDLocalNotification::triggeredNotifications},
      {"check", &RMDLocalNotification::check},
      {"request", &RMDLocalNotification::request},
      {"actions", &RMDLocalNotification::registerActions},
  });
  return table;
}

// Becomes the center's delegate, registers the general category and then follows the application's
// active state. The observers hold the plug-in weakly, so a state change that comes after its end
// does nothing.
void RMDLocalNotification::pluginInitialize() {
  center_ = twk::UserNotificationCenter::currentNotificationCenter();
  center_->setDelegate(std::static_pointer_cast<RMDLocalNotification>(shared_from_this()));
  RMDNotificationCenterQueries(center_).registerGeneralNotificationCategory();
  // Created after the application became active, the plug-in starts from its state.
  if (auto application = twk::Application::shared())
    isActive_ = application->applicationState() == twk::ApplicationState::Active;
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  // Builds one handler per state: the outer call fixes the flag, and the inner function stores it
  // under the lock when the notification arrives.
  auto setActive = [weakSelf](bool active) {
    return [weakSelf, active](const twk::Notification&) {
      if (auto self = std::static_pointer_cast<RMDLocalNotification>(weakSelf.lock())) {
        std::lock_guard lock(self->mutex_);
        self->isActive_ = active;
      }
    };
  };
  observe(UIApplicationDidBecomeActiveNotification, nullptr, setActive(true));
  observe(UIApplicationDidEnterBackgroundNotification, nullptr, setActive(false));
}

bool RMDLocalNotification::deviceready() const {
  std::lock_guard lock(mutex_);
  return deviceready_;
}

bool RMDLocalNotification::isActive() const {
  std::lock_guard lock(mutex_);
  return isActive_;
}

std::vector<std::string> RMDLocalNotification::eventQueue() const {
  std::lock_guard lock(mutex_);
  return eventQueue_;
}

std::optional<std::pair<std::int64_t, std::string>> RMDLocalNotification::launchDetails() const {
  std::lock_guard lock(mutex_);
  return launchDetails_;
}

void RMDLocalNotification::send(const TWKPluginResult::Ptr& result, const TWKInvokedUrlCommand& command) {
  if (auto delegate = commandDelegate()) delegate->sendPluginResult(result, command.callbackId());
}

void RMDLocalNotification::execCallback(const TWKInvokedUrlCommand& command) {
  send(TWKPluginResult::resultWithStatus(TWKCommandStatusOK), command);
}

// Without a command delegate the work is dropped, so the command gets neither its effect nor an
// answer.
void RMDLocalNotification::background(std::function<void()> work) {
  if (auto delegate = commandDelegate()) delegate->runInBackground(std::move(work));
}

RMDNotificationOptions::TwkfileResolver RMDLocalNotification::twkfileResolver() {
  std::weak_ptr<TWKFile> file = twk::filePlugin(commandDelegate());
  return [file](const std::string& url) { return twk::pathForTwkfileURL(url, file.lock().get()); };
}

// Hands the page the click that came in before it was ready. The exchange empties the field under
// the lock, so a second launch finds nothing and runs no script. For a click on notification 7 the
// script sets launchDetails to {id:7, action:'click'}.
void RMDLocalNotification::launch(const TWKInvokedUrlCommand&) {
  std::optional<std::pair<std::int64_t, std::string>> details;
  {
    std::lock_guard lock(mutex_);
    details = std::exchange(launchDetails_, std::nullopt);
  }
  auto delegate = commandDelegate();
  if (!details || !delegate) return;
  delegate->evalJs(twk::formatLogLine(kLaunchDetailsStatement, {details->first, details->second}));
}

void RMDLocalNotification::ready(const TWKInvokedUrlCommand&) {
  auto delegate = commandDelegate();
  // Held while the queue is flushed: an event fired meanwhile waits and follows the queue.
  std::lock_guard lock(mutex_);
  // From here on fireEvent stops queueing. The waiting statements were rendered when their events
  // happened, so they still carry queued 1 and the foreground value of that moment.
  deviceready_ = true;
  for (const auto& statement : eventQueue_) {
    if (delegate) delegate->evalJs(statement);
  }
  // Emptied so that another ready, for instance after a page reload, does not replay old events.
  eventQueue_.clear();
}

// Renders one event as a script call and either queues or runs it. The lock covers both the test
// of the ready flag and the delivery, so a statement cannot slip in between ready's flush and its
// end. The flags are read as fields because isActive() and deviceready() would lock the same mutex
// again.
void RMDLocalNotification::fireEvent(const std::string& event, const std::optional<twk::NotificationRequest>& request,
                                     Json data) {
  std::lock_guard lock(mutex_);
  data["event"] = event;
  data["foreground"] = isActive_;
  data["queued"] = deviceready_ ? 0 : 1;
  std::string argument;
  if (request) {
    data["notification"] = optionsOfRequest(*request).id();
    // With a request the page function gets three arguments, such as 'add', the notification and
    // the data; without one, as for clearall, it gets the name and the data. A request that cannot
    // be encoded is passed as (null), which the script reads as null.
    argument = encodeToJSON(*request).value_or("(null)") + ",";
  }
  // Invalid UTF-8 in the data is replaced by the dump instead of raising an exception.
  argument += data.dump(-1, ' ', false, Json::error_handler_t::replace);
  const auto statement = twk::formatLogLine(kEventStatement, {event, argument});
  if (!deviceready_) {
    eventQueue_.push_back(statement);
    return;
  }
  if (auto delegate = commandDelegate()) delegate->evalJs(statement);
}

// Turns contents into requests and registers each one's category before the requests are handed
// over, so a notification's category is known by the time it is stored. The requests come back in
// the order of the contents, which lets update take the first as its replacement.
std::vector<twk::NotificationRequest> RMDLocalNotification::addToCenter(
    const std::vector<RMDNotificationContent>& contents) {
  std::vector<twk::NotificationRequest> requests;
  RMDNotificationCenterQueries queries(center_);
  for (const auto& content : contents) {
    requests.push_back(content.request());
    queries.addNotificationCategory(content.category());
  }
  if (!center_->addNotificationRequests(requests))
    twk::log("Notifications: %@ notifications could not be stored", requests.size());
  return requests;
}

void RMDLocalNotification::schedule(const TWKInvokedUrlCommand& command) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  // The resolver is made in the capture list, so the File plug-in is looked up on the calling
  // thread before the work is queued.
  background([self, command, resolver = twkfileResolver()] {
    // Many notifications in one call are stored in one write.
    std::vector<RMDNotificationContent> contents;
    for (const auto& options : argumentsOf(command)) {
      if (options.is_object()) contents.emplace_back(options, resolver);
    }
    for (const auto& request : self->addToCenter(contents))
      self->fireEvent(wasUpdated(request) ? "update" : "add", request);
    // The command is answered with the permission state, not a plain OK, and from the main run
    // loop after the events have been fired.
    twk::mainRunLoop().post([self, command] { self->check(command); });
  });
}

// Changes are laid over the options kept in the notification's userInfo, and the merged result is
// added again. With stored {id:1, title:"A", text:"B"} and changes {id:1, title:"C"}, the text B
// survives. Entries without an id, and ids the center does not know, are skipped.
void RMDLocalNotification::update(const TWKInvokedUrlCommand& command) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  background([self, command, resolver = twkfileResolver()] {
    RMDNotificationCenterQueries queries(self->center_);
    for (const auto& changes : argumentsOf(command)) {
      if (!changes.is_object() || !changes.contains("id")) continue;
      auto found = queries.getNotificationWithId(changes["id"]);
      if (!found) continue;
      Json options = found->content.userInfo.is_object() ? found->content.userInfo : Json::object();
      // A key in the changes replaces the stored value as a whole; nested objects are not merged.
      for (const auto& [key, value] : changes.items()) options[key] = value;
      // Written after the merge, so a time stamp sent by the page cannot override it.
      options[kUpdatedAtKey] = millisecondsNow();
      const auto replacement = self->addToCenter({RMDNotificationContent(options, resolver)});
      self->fireEvent("update", found);
      self->fireEvent("update", replacement.front());
    }
    twk::mainRunLoop().post([self, command] { self->check(command); });
  });
}

// Unknown ids are passed over without an event, and the command is answered once after the whole
// list. The notification is fetched before it is cleared, so the event can still describe it.
void RMDLocalNotification::clear(const TWKInvokedUrlCommand& command) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  background([self, command] {
    RMDNotificationCenterQueries queries(self->center_);
    for (const auto& id : argumentsOf(command)) {
      if (auto found = queries.getNotificationWithId(id)) {
        queries.clearNotification(*found);
        self->fireEvent("clear", found);
      }
    }
    self->execCallback(command);
  });
}

// Works like clear, but takes the notification out through cancelNotification and reports
// "cancel".
void RMDLocalNotification::cancel(const TWKInvokedUrlCommand& command) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  background([self, command] {
    RMDNotificationCenterQueries queries(self->center_);
    for (const auto& id : argumentsOf(command)) {
      if (auto found = queries.getNotificationWithId(id)) {
        queries.cancelNotification(*found);
        self->fireEvent("cancel", found);
      }
    }
    self->execCallback(command);
  });
}

// The application's number is changed on the main run loop, since the callers run in the
// background.
void RMDLocalNotification::resetBadge() {
  twk::mainRunLoop().post([] {
    if (auto application = twk::Application::shared()) application->setApplicationIconBadgeNumber(0);
  });
}

void RMDLocalNotification::clearAll(const TWKInvokedUrlCommand& command) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  background([self, command] {
    RMDNotificationCenterQueries(self->center_).clearAllNotifications();
    self->resetBadge();
    // No request is passed, so the page gets one event for the whole operation rather than one per
    // notification.
    self->fireEvent("clearall");
    self->execCallback(command);
  });
}

void RMDLocalNotification::cancelAll(const TWKInvokedUrlCommand& command) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  background([self, command] {
    RMDNotificationCenterQueries(self->center_).cancelAllNotifications();
    self->resetBadge();
    self->fireEvent("cancelall");
    self->execCallback(command);
  });
}

void RMDLocalNotification::type(const TWKInvokedUrlCommand& command) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  background([self, command] {
    // No id (none given, or null) names no notification.
    const auto id = command.argumentAtIndex(0).value_or(Json(nullptr));
    const auto type = RMDNotificationCenterQueries(self->center_).getTypeOfNotificationWithId(id);
    const char* name = type == RMDNotificationTypeScheduled   ? "scheduled"
                       : type == RMDNotificationTypeTriggered ? "triggered"
                                                              : "unknown";
    self->send(TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, name), command);
  });
}

// Shared by the three id actions, which differ just in the type they pass.
void RMDLocalNotification::ids(const TWKInvokedUrlCommand& command, unsigned type) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  background([self, command, type] {
    const auto ids = RMDNotificationCenterQueries(self->center_).getNotificationIdsByType(type);
    self->send(TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, arrayOf(ids)), command);
  });
}

void RMDLocalNotification::ids(const TWKInvokedUrlCommand& command) { ids(command, RMDNotificationTypeAll); }
void RMDLocalNotification::scheduledIds(const TWKInvokedUrlCommand& command) {
  ids(command, RMDNotificationTypeScheduled);
}
void RMDLocalNotification::triggeredIds(const TWKInvokedUrlCommand& command) {
  ids(command, RMDNotificationTypeTriggered);
}

// Accepts a list of ids but answers with the first match alone. When nothing matches, the answer
// is OK without a message.
void RMDLocalNotification::notification(const TWKInvokedUrlCommand& command) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  background([self, command] {
    const auto found = RMDNotificationCenterQueries(self->center_).getNotificationOptionsById(argumentsOf(command));
    self->send(found.empty() ? TWKPluginResult::resultWithStatus(TWKCommandStatusOK)
                             : TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK, found.front()),
               command);
  });
}

void RMDLocalNotification::notifications(const TWKInvokedUrlCommand& command, unsigned type) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  background([self, command, type] {
    RMDNotificationCenterQueries queries(self->center_);
    const auto ids = argumentsOf(command);
    const auto list =
        ids.empty() ? queries.getNotificationOptionsByType(type) : queries.getNotificationOptionsById(ids);
    self->send(TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, arrayOf(list)), command);
  });
}

void RMDLocalNotification::notifications(const TWKInvokedUrlCommand& command) {
  notifications(command, RMDNotificationTypeAll);
}
void RMDLocalNotification::scheduledNotifications(const TWKInvokedUrlCommand& command) {
  notifications(command, RMDNotificationTypeScheduled);
}
void RMDLocalNotification::triggeredNotifications(const TWKInvokedUrlCommand& command) {
  notifications(command, RMDNotificationTypeTriggered);
}

// Needs both the authorization and the notification center setting. schedule, update and request
// end here too, so their commands get the same boolean.
void RMDLocalNotification::check(const TWKInvokedUrlCommand& command) {
  const auto settings = center_->notificationSettings();
  const bool permitted = settings.authorizationStatus == twk::AuthorizationStatus::Authorized &&
                         settings.notificationCenterSetting == twk::NotificationSetting::Enabled;
  send(TWKPluginResult::resultWithStatusMessageAsBool(TWKCommandStatusOK, permitted), command);
}

void RMDLocalNotification::request(const TWKInvokedUrlCommand& command) {
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  // The granted flag is ignored because check also looks at the notification center setting, which
  // the flag does not cover.
  center_->requestAuthorization([weakSelf, command](bool) {
    if (auto self = std::static_pointer_cast<RMDLocalNotification>(weakSelf.lock())) self->check(command);
  });
}

void RMDLocalNotification::registerActions(const TWKInvokedUrlCommand& command) {
  auto self = std::static_pointer_cast<RMDLocalNotification>(shared_from_this());
  background([self, command] {
    const auto group = command.argumentAtIndex(0).value_or(Json::object());
    // A group that is not an object registers nothing, yet the command is still answered.
    if (group.is_object())
      RMDNotificationCenterQueries(self->center_).addNotificationCategory(RMDNotificationContent(group).category());
    self->execCallback(command);
  });
}

// Called when a notification is about to be shown; it reports the trigger and chooses the
// presentation. A replacement made by update fires no "trigger".
void RMDLocalNotification::willPresentNotification(const twk::NotificationRequest& request,
                                                   std::function<void(unsigned options)> completion) {
  if (!wasUpdated(request)) fireEvent("trigger", request);
  const auto options = optionsOfRequest(request);
  using namespace twk;
  unsigned presentation =
      NotificationPresentationOptionBadge | NotificationPresentationOptionSound | NotificationPresentationOptionAlert;
  // Silent wins over everything else. In an active application a priority below 1 drops the alert
  // but keeps badge and sound, so priority 0 shows an alert just when the application is not
  // active.
  if (options.silent())
    presentation = 0;
  else if (isActive() && options.priority() < 1)
    presentation = NotificationPresentationOptionBadge | NotificationPresentationOptionSound;
  completion(presentation);
}

// Maps the user's response to events. A click fires "clear" and then "click", a dismissal fires a
// single "clear", and a custom action named reply fires "clear" and then "reply", with typed text
// under "text".
void RMDLocalNotification::didReceiveNotificationResponse(const twk::NotificationResponse& response,
                                                          std::function<void()> completion) {
  completion();
  const auto& action = response.actionIdentifier;
  const std::string event = action == twk::NotificationDefaultActionIdentifier   ? "click"
                            : action == twk::NotificationDismissActionIdentifier ? "clear"
                                                                                 : action;
  if (event == "click") {
    // The lock ends with this block, before fireEvent takes the same mutex. The click is kept for
    // launch just while the page is not ready; the queued events carry it as well.
    std::lock_guard lock(mutex_);
    if (!deviceready_) launchDetails_ = std::pair(optionsOfRequest(response.request).id(), std::string("click"));
  }
  if (event != "clear") fireEvent("clear", response.request);
  Json data = Json::object();
  if (response.userText) data["text"] = *response.userText;
  fireEvent(event, response.request, data);
}
