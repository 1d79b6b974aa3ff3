#include "plugins/notification/badge.hpp"

#include "host/testing/test_host.hpp"
#include "platform/foundation/permission_store_test_fixture.hpp"
#include "platform/headless/headless_notification_display.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/notifications/user_notification_center.hpp"
#include "platform/ui/application.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class BadgeTest : public twk::PermissionStoreTest {
 protected:
  void SetUp() override {
    PermissionStoreTest::SetUp();
    loop_ = twk::HeadlessRunLoop::install();
    twk::Application::setShared(application_);
    twk::UserNotificationCenter::setCurrentNotificationCenter(center_);
    makeHost();
  }
  void TearDown() override {
    twk::UserNotificationCenter::setCurrentNotificationCenter(nullptr);
    twk::Application::setShared(nullptr);
    PermissionStoreTest::TearDown();
  }

  // Replaces the host and its plug-in while the application, center and loop stay, which is how a
  // test imitates a restart.
  void makeHost() {
    host_ = std::make_unique<TWKTestHost>();
    host_->addPlugin<RMDBadge>("Badge");
  }

  // Compares the number of callbacks before and after to tell an answer from silence; an action
  // that answers nothing ends at the wait limit and gives nullopt. The counter makes callback ids
  // differ: Badge1, Badge2.
  std::optional<TWKPageCallback> call(const std::string& action, Json arguments = Json::array()) {
    const auto before = host_->callbacks().size();
    host_->send(Json::array({"Badge" + std::to_string(++sent_), "Badge", action, arguments}));
    loop_->runUntil([&] { return host_->callbacks().size() > before; }, 1.0);
    loop_->runUntilIdle();
    const auto callbacks = host_->callbacks();
    if (callbacks.size() == before) return std::nullopt;
    return callbacks.back();
  }

  std::shared_ptr<twk::HeadlessRunLoop> loop_;
  std::shared_ptr<twk::Application> application_ = std::make_shared<twk::Application>(nullptr);
  std::shared_ptr<twk::HeadlessNotificationDisplay> display_ = std::make_shared<twk::HeadlessNotificationDisplay>();
  std::shared_ptr<twk::UserNotificationCenter> center_ =
      std::make_shared<twk::UserNotificationCenter>(std::make_unique<twk::NotificationStore>(":memory:"), display_);
  std::unique_ptr<TWKTestHost> host_;
  int sent_ = 0;
};

TEST_F(BadgeTest, SetGetAndClearTheNumber) {
  struct Case {
    Json arguments;
    double expected;
  };
  // Numeric text counts as its number, 2.9 loses its fraction, and text without a number, null and
  // no argument all end as 0.
  const Case cases[] = {
      {Json::array({5}), 5},       {Json::array({"7"}), 7}, {Json::array({"seven"}), 0},
      {Json::array({nullptr}), 0}, {Json::array(), 0},      {Json::array({2.9}), 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("set", c.arguments)->message, c.expected) << c.arguments;
    EXPECT_EQ(call("get")->message, c.expected) << c.arguments;
    EXPECT_EQ(application_->applicationIconBadgeNumber(), c.expected) << c.arguments;
  }
  call("set", Json::array({4}));
  EXPECT_EQ(call("clear")->message, 0);
  EXPECT_EQ(call("get")->message, 0);
}

TEST_F(BadgeTest, TheConfigurationIsKeptAsGivenAcrossRestarts) {
  const auto before = call("load");
  ASSERT_TRUE(before);
  EXPECT_EQ(before->status, TWKCommandStatusOK);
  EXPECT_TRUE(before->message.is_null());
  // No answer is expected from save, so the optional must be empty.
  EXPECT_FALSE(call("save", Json::array({{{"autoClear", true}, {"anything", {1, 2}}}})));
  // Dropping the shared defaults and building a new host makes the second load depend on what was
  // stored.
  twk::UserDefaults::resetStandardUserDefaults();
  makeHost();
  EXPECT_EQ(call("load")->message, Json({{"autoClear", true}, {"anything", {1, 2}}}));
}

TEST_F(BadgeTest, AConfigurationThatIsNoObjectIsKeptAsGivenToo) {
  // `save` answers nothing: its work is done once the defaults hold what it stores.
  auto save = [&](const Json& arguments, const std::optional<Json>& stored) {
    const auto answered = host_->callbacks().size();
    host_->send(Json::array({"Badge" + std::to_string(++sent_), "Badge", "save", arguments}));
    // It posts nothing to the main loop: the loop's short waits only bound the polling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (twk::UserDefaults::standardUserDefaults()->objectForKey(RMDBadge::kConfigKey) != stored &&
           std::chrono::steady_clock::now() < deadline)
      loop_->waitForTask(0.005);
    EXPECT_EQ(twk::UserDefaults::standardUserDefaults()->objectForKey(RMDBadge::kConfigKey), stored);
    loop_->runUntilIdle();
    EXPECT_EQ(host_->callbacks().size(), answered);
  };
  const Json cases[] = {"auto", 5, 2.5, true, Json::array({1, "two"}), Json::object()};
  for (const auto& config : cases) {
    SCOPED_TRACE(config.dump());
    save(Json::array({config}), config);
    twk::UserDefaults::resetStandardUserDefaults();
    makeHost();
    const auto loaded = call("load");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->message, config);
  }
  // Nothing to store takes the kept one away.
  for (const auto& nothing : {Json::array({nullptr}), Json::array()}) {
    save(Json::array({{{"autoClear", true}}}), Json{{"autoClear", true}});
    save(nothing, std::nullopt);
    EXPECT_TRUE(call("load")->message.is_null());
  }
}

TEST_F(BadgeTest, PermissionIsTheNotificationCentresAnswer) {
  EXPECT_EQ(call("check")->message, false);
  display_->setAuthorizationAnswer(false);
  EXPECT_EQ(call("request")->message, false);
  EXPECT_EQ(call("check")->message, false);
  // One question after two checks and one request shows that check reads the permission without
  // asking the user.
  EXPECT_EQ(display_->authorizationQuestions(), 1);
}

}  // namespace
