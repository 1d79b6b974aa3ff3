#include "app/delivery_display.hpp"

#include "platform/foundation/log.hpp"

namespace {

std::string answerDescription(const std::string& actionIdentifier, const std::optional<std::string>& userText) {
  if (actionIdentifier == twk::NotificationDismissActionIdentifier) return "dismissed";
  if (actionIdentifier == twk::NotificationDefaultActionIdentifier) return "clicked";
  if (userText) return "replied to through " + actionIdentifier;
  return "answered with the action " + actionIdentifier;
}

}  // namespace

std::shared_ptr<DeliveryDisplay> DeliveryDisplay::create(std::shared_ptr<twk::NotificationDisplay> desktop,
                                                         ResponseHandler opener) {
  std::shared_ptr<DeliveryDisplay> display(new DeliveryDisplay(std::move(desktop), std::move(opener)));
  std::weak_ptr<DeliveryDisplay> weakDisplay = display;
  display->desktop_->setResponseHandler(
      [weakDisplay](const std::string& identifier, const std::string& action, const std::optional<std::string>& text) {
        if (auto self = weakDisplay.lock()) self->answered(identifier, action, text);
      });
  display->desktop_->setClosedHandler([weakDisplay](const std::string& identifier) {
    auto self = weakDisplay.lock();
    if (!self || !self->unanswered_.erase(identifier)) return;
    twk::log("Notifications: the desktop closed %@ unanswered; the delivery waits no longer for it", identifier);
  });
  return display;
}

DeliveryDisplay::DeliveryDisplay(std::shared_ptr<twk::NotificationDisplay> desktop, ResponseHandler opener)
    : desktop_(std::move(desktop)), opener_(std::move(opener)) {}

void DeliveryDisplay::show(const twk::NotificationRequest& request, const std::vector<twk::NotificationAction>& actions,
                           bool withSound) {
  twk::log("Notifications: showing %@ \"%@\"", request.identifier, request.content.title);
  unanswered_.insert(request.identifier);
  desktop_->show(request, actions, withSound);
}

void DeliveryDisplay::withdraw(const std::string& identifier) {
  // A withdrawn notification can no longer be expected to get an answer, and leaving it in the set
  // would hold up the delivery.
  unanswered_.erase(identifier);
  desktop_->withdraw(identifier);
}

void DeliveryDisplay::requestAuthorization(std::function<void(bool granted)> answer) {
  desktop_->requestAuthorization(std::move(answer));
}

void DeliveryDisplay::answered(const std::string& identifier, const std::string& actionIdentifier,
                               const std::optional<std::string>& userText) {
  twk::log("Notifications: %@ was %@", identifier, answerDescription(actionIdentifier, userText));
  unanswered_.erase(identifier);
  if (actionIdentifier == twk::NotificationDismissActionIdentifier) {
    respond(identifier, actionIdentifier, userText);
  } else {
    opener_(identifier, actionIdentifier, userText);
  }
}
