#include "platform/gtk/desktop_notification_display.hpp"

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/log.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/desktop_entry.hpp"
#include "platform/gtk/desktop_identity.hpp"
#include "platform/web/web_ui_presenter.hpp"

#include <gio/gio.h>

namespace twk {

namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kDefaultAction = "default";
constexpr const char* kReplyAction = "inline-reply";
constexpr const char* kBodyMarkup = "body-markup";
constexpr std::uint32_t kDismissedByUser = 2;
// The first show() waits for GetCapabilities and can block for up to this long; the later calls do
// not block.
constexpr int kCallTimeoutMilliseconds = 5000;

// What asynchronous callbacks hold: null once the display has ended.
using Self = std::shared_ptr<DesktopNotificationDisplay*>;

// Without a line break find() gives npos, and substr() then returns the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string bundlePath() {
  auto bundle = Bundle::mainBundle();
  return bundle ? bundle->bundlePath() : std::string();
}

// The desktop entry's name, as the "desktop-entry" hint wants it: its file id without
// ".desktop".
std::string desktopEntryName(const Bundle& bundle) {
  std::string id = desktopFileIdForBundle(bundle);
  constexpr std::string_view kSuffix = ".desktop";
  if (id.ends_with(kSuffix)) id.resize(id.size() - kSuffix.size());
  return id;
}

}  // namespace

std::string desktopNotificationBody(const NotificationContent& content, bool serviceReadsMarkup) {
  std::string body = content.subtitle.empty() ? content.body : content.subtitle + "\n" + content.body;
  if (!serviceReadsMarkup) return body;
  g_autofree char* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
  return escaped;
}

DesktopNotificationDisplay::DesktopNotificationDisplay()
    : cancellable_(g_cancellable_new()), self_(std::make_shared<DesktopNotificationDisplay*>(this)) {}

DesktopNotificationDisplay::~DesktopNotificationDisplay() {
  *self_ = nullptr;
  // A cancelled call still runs its callback later, from the main loop. It frees its data there
  // and stops at the null set above.
  g_cancellable_cancel(cancellable_.get());
  if (connection_ && subscription_) g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
}

void DesktopNotificationDisplay::connect() {
  bus_ = Bus::Connecting;
  g_bus_get(
      G_BUS_TYPE_SESSION, cancellable_.get(),
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto self = glib::takeBoxed<Self>(data);
        g_autoptr(GError) error = nullptr;
        g_autoptr(GDBusConnection) connection = g_bus_get_finish(result, &error);
        if (auto* display = **self)
          display->connected(static_cast<GDBusConnection*>(g_steal_pointer(&connection)),
                             error ? error->message : "unknown error");
      },
      glib::boxed(Self(self_)));
}

void DesktopNotificationDisplay::connected(GDBusConnection* connection, const char* error) {
  connection_.reset(connection);
  if (!connection_) {
    log("Notifications: no session bus (%@); notifications fire only inside the application", error);
    reportedUnavailable_ = true;
    bus_ = Bus::Unavailable;
    waiting_.clear();
    return;
  }
  subscription_ = g_dbus_connection_signal_subscribe(
      connection_.get(), nullptr, kInterface, nullptr, kObjectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char* signal, GVariant* parameters,
         gpointer data) {
        auto* self = *glib::unboxed<std::shared_ptr<DesktopNotificationDisplay*>>(data);
        if (self) self->onSignal(signal, parameters);
      },
      glib::boxed(self_), &glib::freeBoxed<std::shared_ptr<DesktopNotificationDisplay*>>);
  readCapabilities();
}

void DesktopNotificationDisplay::readCapabilities() {
  g_dbus_connection_call(
      connection_.get(), kBusName, kObjectPath, kInterface, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMilliseconds, cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto self = glib::takeBoxed<Self>(data);
        // A service that does not answer shows notifications all the same, without extras.
        g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (auto* display = **self) display->capabilitiesRead(reply);
      },
      glib::boxed(Self(self_)));
}

void DesktopNotificationDisplay::capabilitiesRead(GVariant* reply) {
  if (reply) {
    g_autoptr(GVariantIter) iter = nullptr;
    g_variant_get(reply, "(as)", &iter);
    const char* capability = nullptr;
    while (g_variant_iter_next(iter, "&s", &capability)) capabilities_.insert(capability);
  }
  bus_ = Bus::Ready;
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (const auto& notification : waiting) send(notification.request, notification.actions, notification.withSound);
}

void DesktopNotificationDisplay::show(const NotificationRequest& request,
                                      const std::vector<NotificationAction>& actions, bool withSound) {
  switch (bus_) {
    case Bus::NotAsked: connect(); [[fallthrough]];
    case Bus::Connecting: waiting_.push_back({request, actions, withSound}); return;
    case Bus::Ready: send(request, actions, withSound); return;
    case Bus::Unavailable: return;
  }
}

void DesktopNotificationDisplay::send(const NotificationRequest& request,
                                      const std::vector<NotificationAction>& actions, bool withSound) {
  std::optional<std::string> replyAction;
  GVariantBuilder actionList;
  g_variant_builder_init(&actionList, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actionList, "s", kDefaultAction);
  g_variant_builder_add(&actionList, "s", "Open");
  for (const auto& action : actions) {
    if (action.textInput && !replyAction && capabilities_.count(kReplyAction)) {
      replyAction = action.identifier;
      g_variant_builder_add(&actionList, "s", kReplyAction);
    } else {
      g_variant_builder_add(&actionList, "s", action.identifier.c_str());
    }
    g_variant_builder_add(&actionList, "s", action.title.c_str());
  }
  if (!identity_) {
    identity_.emplace();
    if (auto bundle = Bundle::mainBundle()) {
      identity_->icon = applicationIconForNotifications(*bundle);
      identity_->desktopEntry = desktopEntryName(*bundle);
    }
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!identity_->desktopEntry.empty())
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(identity_->desktopEntry.c_str()));
  const auto& sound = request.content.sound;
  if (withSound && sound && sound->isDefault) {
    g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string("message-new-instant"));
  } else if (withSound && sound) {
    g_variant_builder_add(&hints, "{sv}", "sound-file",
                          g_variant_new_string((bundlePath() + "/" + sound->name).c_str()));
  }
  if (!request.content.attachments.empty()) {
    g_variant_builder_add(&hints, "{sv}", "image-path",
                          g_variant_new_string(request.content.attachments.front().path.c_str()));
  }
  std::uint32_t replaces = 0;
  for (const auto& [serverId, shown] : shown_) {
    if (shown.identifier == request.identifier) replaces = serverId;
  }
  const auto& content = request.content;
  const std::string body = desktopNotificationBody(content, capabilities_.count(kBodyMarkup) != 0);
  struct Pending {
    std::shared_ptr<DesktopNotificationDisplay*> self;
    Shown shown;
  };
  auto* pending = glib::boxed(Pending{self_, {request.identifier, replyAction, false}});
  g_dbus_connection_call(
      connection_.get(), kBusName, kObjectPath, kInterface, "Notify",
      g_variant_new("(susssasa{sv}i)", mainBundleDisplayName().c_str(), replaces, identity_->icon.c_str(),
                    firstLine(content.title).c_str(), body.c_str(), &actionList, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMilliseconds, cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto pending = glib::takeBoxed<Pending>(data);
        g_autoptr(GError) error = nullptr;
        g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        auto* self = *pending->self;
        if (!self) return;
        if (!reply) {
          if (!self->reportedUnavailable_)
            log("Notifications: the desktop did not show %@ (%@)", pending->shown.identifier,
                error ? error->message : "unknown error");
          self->reportedUnavailable_ = true;
          return;
        }
        std::uint32_t serverId = 0;
        g_variant_get(reply, "(u)", &serverId);
        self->shown_[serverId] = pending->shown;
      },
      pending);
}

void DesktopNotificationDisplay::withdraw(const std::string& identifier) {
  // One still waiting for the bus is never shown.
  std::erase_if(waiting_, [&](const Waiting& waiting) { return waiting.request.identifier == identifier; });
  if (!connection_) return;
  for (auto it = shown_.begin(); it != shown_.end(); ++it) {
    if (it->second.identifier != identifier) continue;
    g_dbus_connection_call(connection_.get(), kBusName, kObjectPath, kInterface, "CloseNotification",
                           g_variant_new("(u)", it->first), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMilliseconds,
                           cancellable_.get(), nullptr, nullptr);
    shown_.erase(it);
    return;
  }
}

void DesktopNotificationDisplay::onSignal(const char* signal, void* data) {
  auto* parameters = static_cast<GVariant*>(data);
  const std::string name = signal;
  std::uint32_t serverId = 0;
  if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const char* key = nullptr;
    g_variant_get(parameters, "(u&s)", &serverId, &key);
    const std::string action = key;
    answer(serverId, action == kDefaultAction ? NotificationDefaultActionIdentifier : action, std::nullopt);
  } else if (name == "NotificationReplied" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const char* text = nullptr;
    g_variant_get(parameters, "(u&s)", &serverId, &text);
    auto it = shown_.find(serverId);
    if (it != shown_.end() && it->second.replyAction) answer(serverId, *it->second.replyAction, std::string(text));
  } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    std::uint32_t reason = 0;
    g_variant_get(parameters, "(uu)", &serverId, &reason);
    auto it = shown_.find(serverId);
    if (it == shown_.end()) return;
    // Closing after an answer, on expiry or by the application is no dismissal.
    const bool dismissed = reason == kDismissedByUser && !it->second.answered;
    const auto identifier = it->second.identifier;
    const bool answered = it->second.answered;
    shown_.erase(it);
    if (dismissed)
      respond(identifier, NotificationDismissActionIdentifier, std::nullopt);
    else if (!answered)
      closedUnanswered(identifier);
  }
}

void DesktopNotificationDisplay::answer(std::uint32_t serverId, const std::string& action,
                                        const std::optional<std::string>& text) {
  auto it = shown_.find(serverId);
  // Ignores ids that are not in shown_ and allows one answer for each notification. The entry
  // stays until NotificationClosed, which reads the answered flag to avoid adding a dismissal to a
  // tap.
  if (it == shown_.end() || it->second.answered) return;
  it->second.answered = true;
  respond(it->second.identifier, action, text);
}

void DesktopNotificationDisplay::requestAuthorization(std::function<void(bool granted)> answer) {
  // Closing the dialog presses its last button: no answer is a refusal.
  Alert alert{"Notifications",
              "Allow " + mainBundleDisplayName() + " to show notifications?",
              {"Allow", "Don't Allow"},
              std::nullopt};
  // The answer moves into the callback because it is needed only when a button is pressed: index
  // 0, "Allow", grants, and index 1 refuses.
  webUIPresenter().presentAlert(
      alert, [answer = std::move(answer)](const AlertAnswer& pressed) { answer(pressed.buttonIndex == 0); });
}

}  // namespace twk
