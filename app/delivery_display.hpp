#pragma once
// The display `tanwick deliver` shows through while the application is closed: it shows
// on the desktop's display, keeps count of what it showed and is still unanswered, lets
// dismissals reach the notification centre (the notification leaves the delivered list)
// and hands every other answer (a click, an action, a reply) to `opener`, which starts
// the application with it: there the notification is still delivered and its answer
// reaches the page. One the desktop closes unanswered (an expired banner) is waited for
// no longer; it stays delivered.
#include "platform/notifications/notification_display.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class DeliveryDisplay : public twk::NotificationDisplay, public std::enable_shared_from_this<DeliveryDisplay> {
 public:
  static std::shared_ptr<DeliveryDisplay> create(std::shared_ptr<twk::NotificationDisplay> desktop,
                                                 ResponseHandler opener);

  void show(const twk::NotificationRequest& request, const std::vector<twk::NotificationAction>& actions,
            bool withSound) override;
  void withdraw(const std::string& identifier) override;
  void requestAuthorization(std::function<void(bool granted)> answer) override;

  // Identifiers shown and not yet answered.
  const std::set<std::string>& unanswered() const { return unanswered_; }

 private:
  DeliveryDisplay(std::shared_ptr<twk::NotificationDisplay> desktop, ResponseHandler opener);
  void answered(const std::string& identifier, const std::string& actionIdentifier,
                const std::optional<std::string>& userText);

  std::shared_ptr<twk::NotificationDisplay> desktop_;
  ResponseHandler opener_;
  std::set<std::string> unanswered_;
};
