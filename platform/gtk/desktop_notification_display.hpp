#pragma once
// Notifications on the desktop through its notification service
// (org.freedesktop.Notifications on the session bus): title, body, sound hint, the
// category's action buttons and, where the service offers "inline-reply", the first
// text-input action as a reply field. The service's answers come back as responses: the
// default action is a tap, a dismissal by the person is a dismissal, an action button is
// its action, a reply is its text.
//
// The session bus and the service's capabilities are asked for without waiting, at the
// first notification; notifications shown or withdrawn before the answers wait for them,
// in order. Banners carry the application's icon and name its desktop entry.
//
// Without a session bus or a service, showing is logged once and skipped; the centre
// keeps its lists and fires its events all the same. The permission to show
// notifications is asked in a dialog of the application window (scripted by
// TANWICK_DIALOG_ANSWERS in unattended runs).
#include "platform/glib/object_ptr.hpp"
#include "platform/notifications/notification_display.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;
typedef struct _GVariant GVariant;

namespace twk {

// The body the desktop shows for `content`: the title's second line, if any, then the
// text. A service that reads markup in bodies ("body-markup") gets it escaped, so that
// `<`, `&` and tags in the page's texts show as written and never as links or images.
std::string desktopNotificationBody(const NotificationContent& content, bool serviceReadsMarkup);

class DesktopNotificationDisplay : public NotificationDisplay {
 public:
  // Names the application (in the permission question and on the desktop) and resolves
  // sound files through the main bundle.
  DesktopNotificationDisplay();
  ~DesktopNotificationDisplay() override;
  DesktopNotificationDisplay(const DesktopNotificationDisplay&) = delete;
  DesktopNotificationDisplay& operator=(const DesktopNotificationDisplay&) = delete;

  void show(const NotificationRequest& request, const std::vector<NotificationAction>& actions,
            bool withSound) override;
  void withdraw(const std::string& identifier) override;
  void requestAuthorization(std::function<void(bool granted)> answer) override;

 private:
  struct Shown {
    std::string identifier;
    // The action the service's reply field stands for.
    std::optional<std::string> replyAction;
    bool answered = false;
  };

  // A notification that waits for the bus and the capabilities.
  struct Waiting {
    NotificationRequest request;
    std::vector<NotificationAction> actions;
    bool withSound = false;
  };
  enum class Bus { NotAsked, Connecting, Ready, Unavailable };

  void connect();
  void connected(GDBusConnection* connection, const char* error);
  void readCapabilities();
  void capabilitiesRead(GVariant* reply);
  void send(const NotificationRequest& request, const std::vector<NotificationAction>& actions, bool withSound);
  void onSignal(const char* signal, void* parameters);
  void answer(std::uint32_t serverId, const std::string& action, const std::optional<std::string>& text);

  glib::ObjectPtr<GDBusConnection> connection_;
  // Cancelled when the display ends: no answer of the service outlives it.
  glib::ObjectPtr<GCancellable> cancellable_;
  unsigned subscription_ = 0;
  // How banners name the application, read at the first one (once the identity's icon
  // files are written).
  struct Identity {
    std::string icon;
    std::string desktopEntry;
  };
  std::optional<Identity> identity_;
  Bus bus_ = Bus::NotAsked;
  std::vector<Waiting> waiting_;
  bool reportedUnavailable_ = false;
  std::set<std::string> capabilities_;
  // Shown notifications by the service's id.
  std::map<std::uint32_t, Shown> shown_;
  // The shared state the asynchronous callbacks reach while the display lives.
  std::shared_ptr<DesktopNotificationDisplay*> self_;
};

}  // namespace twk
