#pragma once
// Where notifications appear on the desktop, and the person's answers to them. The
// program installs the display of its backend (the desktop's notification service, or a
// recording one in tests); the notification centre decides what to show and when.
#include "platform/notifications/notification_types.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

class NotificationDisplay {
 public:
  // The person's answer to a shown notification: its identifier, the picked action's
  // identifier (or the default or dismiss identifier) and any typed text. Runs on the
  // main run loop.
  using ResponseHandler = std::function<void(const std::string& identifier, const std::string& actionIdentifier,
                                             const std::optional<std::string>& userText)>;

  virtual ~NotificationDisplay() = default;

  void setResponseHandler(ResponseHandler handler) { responseHandler_ = std::move(handler); }
  // A shown notification the desktop took away unanswered, as it does with a banner that
  // expires: nobody can answer it any more. Runs on the main run loop.
  using ClosedHandler = std::function<void(const std::string& identifier)>;
  void setClosedHandler(ClosedHandler handler) { closedHandler_ = std::move(handler); }

  // Shows the notification with the category's action buttons. Main thread.
  virtual void show(const NotificationRequest& request, const std::vector<NotificationAction>& actions,
                    bool withSound) = 0;
  // Takes a shown notification off the desktop. Main thread.
  virtual void withdraw(const std::string& identifier) = 0;
  // Asks the person once whether the application may show notifications; `answer` runs
  // on the main run loop.
  virtual void requestAuthorization(std::function<void(bool granted)> answer) = 0;

 protected:
  void respond(const std::string& identifier, const std::string& actionIdentifier,
               const std::optional<std::string>& userText) {
    if (responseHandler_) responseHandler_(identifier, actionIdentifier, userText);
  }
  void closedUnanswered(const std::string& identifier) {
    if (closedHandler_) closedHandler_(identifier);
  }

 private:
  ResponseHandler responseHandler_;
  ClosedHandler closedHandler_;
};

}  // namespace twk

namespace twk {

// The display the program installed (the desktop's, or a recording one in tests); null
// before one is installed.
std::shared_ptr<NotificationDisplay> notificationDisplay();
void setNotificationDisplay(std::shared_ptr<NotificationDisplay> display);

}  // namespace twk
