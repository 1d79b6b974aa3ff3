#include "app/delivery_display.hpp"

#include "platform/foundation/log.hpp"
#include "platform/headless/headless_notification_display.hpp"

#include <gtest/gtest.h>

namespace {

twk::NotificationRequest request(const std::string& identifier) {
  twk::NotificationRequest r;
  r.identifier = identifier;
  return r;
}

std::string answerText(const std::string& identifier, const std::string& action,
                       const std::optional<std::string>& text) {
  // A missing text becomes "-", so an answer without a reply stays distinct: the click on "2" ends
  // in " -", while the reply to "3" reads "3 reply green".
  return identifier + " " + action + " " + text.value_or("-");
}

}  // namespace

// Dismissals stay with the centre; clicks, actions and replies start the application.
TEST(DeliveryDisplay, DismissalsReachTheCentreEveryOtherAnswerOpensTheApplication) {
  auto desktop = std::make_shared<twk::HeadlessNotificationDisplay>();
  std::vector<std::string> opened;
  std::vector<std::string> centre;
  auto display = DeliveryDisplay::create(
      desktop, [&](const std::string& identifier, const std::string& action, const std::optional<std::string>& text) {
        opened.push_back(answerText(identifier, action, text));
      });
  display->setResponseHandler(
      [&](const std::string& identifier, const std::string& action, const std::optional<std::string>& text) {
        centre.push_back(answerText(identifier, action, text));
      });
  for (const char* identifier : {"1", "2", "3", "4"}) display->show(request(identifier), {}, true);
  // Asserted, not just expected, because the next line indexes the first entry.
  ASSERT_EQ(desktop->shown().size(), 4u);
  EXPECT_TRUE(desktop->shown()[0].withSound);
  EXPECT_EQ(display->unanswered(), (std::set<std::string>{"1", "2", "3", "4"}));

  desktop->answer("1", twk::NotificationDismissActionIdentifier);
  desktop->answer("2", twk::NotificationDefaultActionIdentifier);
  desktop->answer("3", "reply", std::string("green"));
  EXPECT_EQ(centre, std::vector<std::string>{std::string("1 ") + twk::NotificationDismissActionIdentifier + " -"});
  EXPECT_EQ(opened, (std::vector<std::string>{std::string("2 ") + twk::NotificationDefaultActionIdentifier + " -",
                                              "3 reply green"}));
  EXPECT_EQ(display->unanswered(), std::set<std::string>{"4"});
  // Taken off the desktop, it waits for no answer.
  display->withdraw("4");
  EXPECT_TRUE(display->unanswered().empty());
  EXPECT_EQ(desktop->withdrawn(), std::vector<std::string>{"4"});
}

TEST(DeliveryDisplay, LogsWhatItShowsAndHowEachWasAnswered) {
  auto desktop = std::make_shared<twk::HeadlessNotificationDisplay>();
  auto display = DeliveryDisplay::create(desktop, [](auto&&...) {});
  twk::LogCapture log;
  auto tea = request("5");
  tea.content.title = "Tea";
  display->show(tea, {}, false);
  desktop->answer("5", twk::NotificationDefaultActionIdentifier);
  display->show(request("6"), {}, false);
  desktop->answer("6", "reply", std::string("soon"));
  display->show(request("7"), {}, false);
  desktop->answer("7", "snooze");
  display->show(request("8"), {}, false);
  desktop->answer("8", twk::NotificationDismissActionIdentifier);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "Notifications: showing 5 \"Tea\"", "Notifications: 5 was clicked",
                             "Notifications: showing 6 \"\"", "Notifications: 6 was replied to through reply",
                             "Notifications: showing 7 \"\"", "Notifications: 7 was answered with the action snooze",
                             "Notifications: showing 8 \"\"", "Notifications: 8 was dismissed"}));
}

TEST(DeliveryDisplay, ABannerTheDesktopClosesUnansweredIsWaitedForNoLonger) {
  auto desktop = std::make_shared<twk::HeadlessNotificationDisplay>();
  int opened = 0;
  int centre = 0;
  auto display = DeliveryDisplay::create(desktop, [&](auto&&...) { ++opened; });
  display->setResponseHandler([&](auto&&...) { ++centre; });
  display->show(request("5"), {}, false);
  display->show(request("6"), {}, false);
  twk::LogCapture log;
  desktop->expire("5");
  desktop->expire("7");
  EXPECT_EQ(display->unanswered(), std::set<std::string>{"6"});
  EXPECT_EQ(opened + centre, 0);
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "Notifications: the desktop closed 5 unanswered; the delivery waits no longer for it"});
}
