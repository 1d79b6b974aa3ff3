#pragma once
// A notification display for tests: records what is shown and withdrawn, answers the
// authorisation question with a preset answer, and lets the test answer a shown
// notification as a person would.
#include "platform/notifications/notification_display.hpp"

#include <optional>
#include <string>
#include <vector>

namespace twk {

class HeadlessNotificationDisplay : public NotificationDisplay {
 public:
  struct Shown {
    NotificationRequest request;
    std::vector<NotificationAction> actions;
    bool withSound = false;
  };

  void show(const NotificationRequest& request, const std::vector<NotificationAction>& actions,
            bool withSound) override;
  void withdraw(const std::string& identifier) override;
  void requestAuthorization(std::function<void(bool granted)> answer) override;

  // The answer the authorisation question gets; asked questions are counted.
  void setAuthorizationAnswer(bool granted) { authorizationAnswer_ = granted; }
  int authorizationQuestions() const { return authorizationQuestions_; }

  const std::vector<Shown>& shown() const { return shown_; }
  const std::vector<std::string>& withdrawn() const { return withdrawn_; }
  // Answers a shown notification as a person would.
  void answer(const std::string& identifier, const std::string& actionIdentifier,
              const std::optional<std::string>& userText = std::nullopt) {
    respond(identifier, actionIdentifier, userText);
  }
  // Takes a shown notification away unanswered, as the desktop does when it expires.
  void expire(const std::string& identifier) { closedUnanswered(identifier); }

 private:
  std::vector<Shown> shown_;
  std::vector<std::string> withdrawn_;
  bool authorizationAnswer_ = true;
  int authorizationQuestions_ = 0;
};

}  // namespace twk
