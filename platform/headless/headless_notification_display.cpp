/*
 * Appends shown and withdrawn notifications to separate lists, so a withdrawal leaves the shown
 * entry in place, and posts authorisation answers to the main run loop.
 */
#include "platform/headless/headless_notification_display.hpp"

#include "platform/foundation/run_loop.hpp"

namespace twk {

void HeadlessNotificationDisplay::show(const NotificationRequest& request,
                                       const std::vector<NotificationAction>& actions, bool withSound) {
  shown_.push_back({request, actions, withSound});
}

void HeadlessNotificationDisplay::withdraw(const std::string& identifier) { withdrawn_.push_back(identifier); }

void HeadlessNotificationDisplay::requestAuthorization(std::function<void(bool granted)> answer) {
  ++authorizationQuestions_;
  // The answer is fixed when asked; changing the preset afterwards affects later questions only.
  mainRunLoop().post([answer = std::move(answer), granted = authorizationAnswer_] { answer(granted); });
}

}  // namespace twk
