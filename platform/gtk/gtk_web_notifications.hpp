#pragma once
// The program's notification display, showing the web's notifications too. It stands in
// front of the desktop's display: the notification centre's notifications pass through,
// and a page's notification (`new Notification(...)` once it may) goes to the same
// desktop service, so that both look alike. The person's answer to a page's notification
// goes back to the page: a click brings the application's window forward and fires the
// notification's "click" event; dismissing it fires "close". A notification the page
// closes leaves the desktop.
#include "platform/notifications/notification_display.hpp"

#include <map>
#include <memory>
#include <string>

typedef struct _WebKitNotification WebKitNotification;
typedef struct _WebKitWebView WebKitWebView;

namespace twk {

class GtkWebNotificationDisplay : public NotificationDisplay,
                                  public std::enable_shared_from_this<GtkWebNotificationDisplay> {
 public:
  // Installs a display in front of `desktop` and returns it.
  static std::shared_ptr<GtkWebNotificationDisplay> install(std::shared_ptr<NotificationDisplay> desktop);
  // The installed one, or null.
  static std::shared_ptr<GtkWebNotificationDisplay> installed();

  explicit GtkWebNotificationDisplay(std::shared_ptr<NotificationDisplay> desktop);
  ~GtkWebNotificationDisplay() override;
  GtkWebNotificationDisplay(const GtkWebNotificationDisplay&) = delete;
  GtkWebNotificationDisplay& operator=(const GtkWebNotificationDisplay&) = delete;

  void show(const NotificationRequest& request, const std::vector<NotificationAction>& actions,
            bool withSound) override;
  void withdraw(const std::string& identifier) override;
  void requestAuthorization(std::function<void(bool granted)> answer) override;

  // Shows a page's notification. Main thread.
  void showWebNotification(WebKitWebView* view, WebKitNotification* notification);

 private:
  void answerWebNotification(const std::string& identifier, const std::string& actionIdentifier);
  void forget(const std::string& identifier);

  std::shared_ptr<NotificationDisplay> desktop_;
  // The page notifications on the desktop, by the identifier they are shown under; each
  // holds a reference.
  std::map<std::string, WebKitNotification*> shown_;
};

}  // namespace twk
