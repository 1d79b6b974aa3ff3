#include "platform/gtk/gtk_web_notifications.hpp"
#include "platform/foundation/rule_checks.hpp"

#include <webkit/webkit.h>

namespace twk {

namespace {

// What a page's notification is shown under: no request of the centre is named so.
constexpr const char* kIdentifierPrefix = "twk.web-notification.";

std::string identifierOf(WebKitNotification* notification) {
  return kIdentifierPrefix + std::to_string(webkit_notification_get_id(notification));
}

// The installed display; main thread.
std::weak_ptr<GtkWebNotificationDisplay>& installedDisplay() {
  static std::weak_ptr<GtkWebNotificationDisplay> display;
  return display;
}

}  // namespace

std::shared_ptr<GtkWebNotificationDisplay> GtkWebNotificationDisplay::install(
    std::shared_ptr<NotificationDisplay> desktop) {
  auto display = std::make_shared<GtkWebNotificationDisplay>(std::move(desktop));
  std::weak_ptr<GtkWebNotificationDisplay> weak = display;
  display->desktop_->setResponseHandler([weak](const std::string& identifier, const std::string& actionIdentifier,
                                               const std::optional<std::string>& userText) {
    auto self = weak.lock();
    if (!self) return;
    if (identifier.starts_with(kIdentifierPrefix)) return self->answerWebNotification(identifier, actionIdentifier);
    self->respond(identifier, actionIdentifier, userText);
  });
  installedDisplay() = display;
  setNotificationDisplay(display);
  return display;
}

std::shared_ptr<GtkWebNotificationDisplay> GtkWebNotificationDisplay::installed() { return installedDisplay().lock(); }

GtkWebNotificationDisplay::GtkWebNotificationDisplay(std::shared_ptr<NotificationDisplay> desktop)
    : desktop_(std::move(desktop)) {}

GtkWebNotificationDisplay::~GtkWebNotificationDisplay() {
  for (auto& [identifier, notification] : shown_) {
    g_signal_handlers_disconnect_by_data(notification, this);
    g_object_unref(notification);
  }
}

void GtkWebNotificationDisplay::show(const NotificationRequest& request, const std::vector<NotificationAction>& actions,
                                     bool withSound) {
  desktop_->show(request, actions, withSound);
}

void GtkWebNotificationDisplay::withdraw(const std::string& identifier) { desktop_->withdraw(identifier); }

void GtkWebNotificationDisplay::requestAuthorization(std::function<void(bool granted)> answer) {
  desktop_->requestAuthorization(std::move(answer));
}

void GtkWebNotificationDisplay::showWebNotification(WebKitWebView* view, WebKitNotification* notification) {
  TWK_ASSERT_MAIN_THREAD();
  const std::string identifier = identifierOf(notification);
  if (!shown_.count(identifier)) {
    shown_[identifier] = WEBKIT_NOTIFICATION(g_object_ref(notification));
    g_signal_connect(notification, "closed", G_CALLBACK(+[](WebKitNotification* closed, gpointer self) {
                       auto* display = static_cast<GtkWebNotificationDisplay*>(self);
                       const std::string identifier = identifierOf(closed);
                       display->desktop_->withdraw(identifier);
                       display->forget(identifier);
                     }),
                     this);
    // The window to bring forward when the person clicks.
    g_object_set_data_full(G_OBJECT(notification), "twk-web-view", g_object_ref(view), g_object_unref);
  }
  NotificationRequest request;
  request.identifier = identifier;
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  request.content.title = title ? title : "";
  request.content.body = body ? body : "";
  desktop_->show(request, {}, false);
}

void GtkWebNotificationDisplay::answerWebNotification(const std::string& identifier,
                                                      const std::string& actionIdentifier) {
  auto found = shown_.find(identifier);
  if (found == shown_.end()) return;
  WebKitNotification* notification = WEBKIT_NOTIFICATION(g_object_ref(found->second));
  if (actionIdentifier == NotificationDismissActionIdentifier) {
    // Fires "close" in the page, and "closed" here, which forgets it.
    webkit_notification_close(notification);
  } else {
    auto* view = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(notification), "twk-web-view"));
    if (auto* root = view ? gtk_widget_get_root(view) : nullptr; root && GTK_IS_WINDOW(root))
      gtk_window_present(GTK_WINDOW(root));
    webkit_notification_clicked(notification);
    forget(identifier);
  }
  g_object_unref(notification);
}

void GtkWebNotificationDisplay::forget(const std::string& identifier) {
  auto found = shown_.find(identifier);
  if (found == shown_.end()) return;
  WebKitNotification* notification = found->second;
  shown_.erase(found);
  g_signal_handlers_disconnect_by_data(notification, this);
  g_object_unref(notification);
}

}  // namespace twk
