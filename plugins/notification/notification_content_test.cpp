/*
 * Checks how options become content, request and category, how a stored request is written as
 * JSON, and how categories are replaced in the centre. The first two tests work on plain values;
 * the last one needs a run loop and a centre with an in-memory store.
 */
#include "plugins/notification/notification_content.hpp"

#include "platform/headless/headless_notification_display.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "plugins/notification/notification_center_queries.hpp"

#include <gtest/gtest.h>

namespace {

// A request with nothing but user info set, which is the only part `encodeToJSON` and `wasUpdated`
// read.
twk::NotificationRequest withUserInfo(Json info) {
  twk::NotificationRequest request;
  request.content.userInfo = std::move(info);
  return request;
}

TEST(RMDNotificationContent, FilledFromTheOptionsWithACategoryOnlyForActions) {
  const Json options = {{"id", 9}, {"title", "Tea\nGreen"}, {"text", "ready"}, {"badge", 2}, {"actionGroupId", "chat"}};
  RMDNotificationContent plain(options);
  EXPECT_EQ(plain.content().title, "Tea\nGreen");
  // The title keeps both lines while the subtitle is its second line.
  EXPECT_EQ(plain.content().subtitle, "Green");
  EXPECT_EQ(plain.content().body, "ready");
  EXPECT_EQ(plain.content().badge, 2);
  EXPECT_EQ(plain.content().categoryIdentifier, "chat");
  EXPECT_EQ(plain.content().userInfo, options);
  EXPECT_EQ(plain.request().identifier, "9");
  // A group name alone makes no category: the notification refers to a group registered elsewhere.
  // Adding one action below is what brings a category into being.
  EXPECT_FALSE(plain.category());

  Json withActions = options;
  withActions["actions"] = {{{"id", "yes"}, {"title", "Yes"}}};
  const auto category = RMDNotificationContent(withActions).category();
  ASSERT_TRUE(category);
  EXPECT_EQ(category->identifier, "chat");
  EXPECT_EQ(category->options, twk::NotificationCategoryOptionCustomDismissAction);
  EXPECT_EQ(category->actions.size(), 1u);
}

TEST(RMDNotificationContent, JsonOfAStoredRequestIsOneLineWithoutTheUpdateMark) {
  // With the mark removed nothing is left, so this gives none just like the empty object on the
  // next line.
  EXPECT_EQ(encodeToJSON(withUserInfo({{"updatedAt", 5}})), std::nullopt);
  EXPECT_EQ(encodeToJSON(withUserInfo(Json::object())), std::nullopt);
  const auto text = encodeToJSON(withUserInfo({{"id", 3}, {"title", "two\nlines"}, {"updatedAt", 5}}));
  ASSERT_TRUE(text);
  // The title's own line break must survive as an escape: the text holds no raw break, yet parsing
  // it gives the two lines back.
  EXPECT_EQ(text->find('\n'), std::string::npos);
  EXPECT_EQ(Json::parse(*text), Json({{"id", 3}, {"title", "two\nlines"}}));
  EXPECT_TRUE(wasUpdated(withUserInfo({{"updatedAt", 5}})));
  EXPECT_FALSE(wasUpdated(withUserInfo({{"id", 3}})));
}

TEST(RMDNotificationCenterQueries, CategoriesAreReplacedByIdentifierAndTheGeneralOneResetsThem) {
  twk::HeadlessRunLoop::install();
  auto center = std::make_shared<twk::UserNotificationCenter>(std::make_unique<twk::NotificationStore>(":memory:"),
                                                              std::make_shared<twk::HeadlessNotificationDisplay>());
  RMDNotificationCenterQueries queries(center);
  queries.addNotificationCategory(twk::NotificationCategory{"a", {{"x", "X"}}, 1});
  queries.addNotificationCategory(twk::NotificationCategory{"b", {}, 1});
  // Replaces the first "a", so two categories remain and its action is "y". The empty optional
  // after it must change nothing.
  queries.addNotificationCategory(twk::NotificationCategory{"a", {{"y", "Y"}}, 1});
  queries.addNotificationCategory(std::nullopt);
  auto categories = center->notificationCategories();
  ASSERT_EQ(categories.size(), 2u);
  // `addNotificationCategory` hands the replaced "a" over last, yet it is expected first here, so
  // this check also depends on the order in which the centre returns its categories.
  EXPECT_EQ(categories[0].actions[0].identifier, "y");
  // Sets the whole category list, so "a" and "b" are gone afterwards.
  queries.registerGeneralNotificationCategory();
  categories = center->notificationCategories();
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_EQ(categories[0].identifier, "GENERAL");
}

}  // namespace
