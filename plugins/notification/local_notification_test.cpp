#include "plugins/notification/local_notification.hpp"

#include "host/testing/test_host.hpp"
#include "platform/foundation/notification_center.hpp"
#include "platform/foundation/permission_store_test_fixture.hpp"
#include "platform/headless/headless_notification_display.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/ui/application.hpp"
#include "platform/ui/application_notifications.hpp"
#include "plugins/notification/badge.hpp"

#include <gtest/gtest.h>

namespace {

using twk::HeadlessNotificationDisplay;

// How an event statement begins; `events` keeps the scripts with this prefix and cuts it off, so
// expectations start at the quoted event name.
constexpr const char* kFire = "tanwick.plugins.notification.local.core.fireEvent(";

class LocalNotificationTest : public twk::PermissionStoreTest {
 protected:
  void SetUp() override {
    PermissionStoreTest::SetUp();
    loop_ = twk::HeadlessRunLoop::install();
    center_ =
        std::make_shared<twk::UserNotificationCenter>(std::make_unique<twk::NotificationStore>(":memory:"), display_);
    twk::UserNotificationCenter::setCurrentNotificationCenter(center_);
    plugin_ = host_.addPlugin<RMDLocalNotification>("LocalNotification");
    loop_->runUntilIdle();
  }
  void TearDown() override {
    twk::UserNotificationCenter::setCurrentNotificationCenter(nullptr);
    PermissionStoreTest::TearDown();
  }

  // Sends an action and waits for its one answer (when `answers`), or for its work to end.
  TWKPageCallback call(const std::string& action, Json arguments = Json::array()) {
    // Counted before sending, so an answer that arrives during `send` is still seen as new. After
    // the answer the loop runs on until idle, which lets events that follow it reach the page.
    // Without an answer the expectation fails and an empty callback is returned.
    const auto before = host_.callbacks().size();
    const std::string id = "LocalNotification" + std::to_string(++sent_);
    host_.send(Json::array({id, "LocalNotification", action, arguments}));
    EXPECT_TRUE(loop_->runUntil([&] { return host_.callbacks().size() > before; })) << action;
    loop_->runUntilIdle();
    const auto callbacks = host_.callbacks();
    return callbacks.size() > before ? callbacks.back() : TWKPageCallback{};
  }

  // The event statements the page received, from the n-th on.
  std::vector<std::string> events() const {
    std::vector<std::string> events;
    for (const auto& script : host_.engine()->evaluatedScripts()) {
      if (script.rfind(kFire, 0) == 0) events.push_back(script.substr(std::string(kFire).size()));
    }
    return events;
  }

  // The event names in order, read from the statements.
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    // The name sits between the first two single quotes. For `'clearall', {...` the closing quote
    // is at 9, so 8 characters from position 1 are taken.
    for (const auto& event : events()) names.push_back(event.substr(1, event.find('\'', 1) - 1));
    return names;
  }

  // Sends an action that answers nothing.
  void post(const std::string& action) {
    // Does not go through `call`, which would wait for an answer and fail when none comes.
    host_.send(
        Json::array({"LocalNotification" + std::to_string(++sent_), "LocalNotification", action, Json::array()}));
    loop_->runUntilIdle();
  }

  void ready() { post("ready"); }

  void authorize() { EXPECT_EQ(call("request").message, true); }

  std::shared_ptr<twk::HeadlessRunLoop> loop_;
  // Exists before `SetUp` runs, because the centre built there takes it. The tests keep this
  // handle to see what was shown and to answer it.
  std::shared_ptr<HeadlessNotificationDisplay> display_ = std::make_shared<HeadlessNotificationDisplay>();
  std::shared_ptr<twk::UserNotificationCenter> center_;
  TWKTestHost host_;
  std::shared_ptr<RMDLocalNotification> plugin_;
  int sent_ = 0;
};

// Mixes events fired directly with one caused by an action, to show that they share one queue and
// keep their order.
TEST_F(LocalNotificationTest, EventsBeforeReadyWaitAndReachThePageInOrder) {
  plugin_->fireEvent("clearall");
  call("schedule", Json::array({{{"id", 1}, {"title", "One"}}}));
  plugin_->fireEvent("cancelall");
  EXPECT_TRUE(events().empty());
  ready();
  // The double spaces are the indentation of pretty-printed JSON whose line breaks were removed.
  // `queued` is 1 for events that waited and `foreground` is false because the application has not
  // become active yet.
  EXPECT_EQ(
      events(),
      (std::vector<std::string>{
          R"('clearall', {"event":"clearall","foreground":false,"queued":1}))",
          R"('add', {  "id": 1,  "title": "One"},{"event":"add","foreground":false,"notification":1,"queued":1}))",
          R"('cancelall', {"event":"cancelall","foreground":false,"queued":1}))"}));
  EXPECT_TRUE(plugin_->eventQueue().empty());
  twk::NotificationCenter::defaultCenter().post(UIApplicationDidBecomeActiveNotification);
  plugin_->fireEvent("clearall");
  loop_->runUntilIdle();
  EXPECT_EQ(events().back(), R"('clearall', {"event":"clearall","foreground":true,"queued":0}))");
}

TEST_F(LocalNotificationTest, ScheduleAnswersWithThePermissionAndTheNotificationFiresOnTime) {
  ready();
  EXPECT_EQ(call("check").message, false);
  // The answer is the permission, not the success of scheduling: it is false here, yet id 3 is
  // listed as scheduled below.
  EXPECT_EQ(call("schedule", Json::array({{{"id", 3}, {"title", "Tea"}, {"trigger", {{"in", 2}, {"unit", "second"}}}}}))
                .message,
            false);
  authorize();
  EXPECT_EQ(call("scheduledIds").message, Json::array({3}));
  EXPECT_EQ(call("type", Json::array({3})).message, "scheduled");
  loop_->advance(2);
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"add", "trigger"}));
  ASSERT_EQ(display_->shown().size(), 1u);
  EXPECT_EQ(display_->shown()[0].request.content.title, "Tea");
  EXPECT_EQ(call("triggeredIds").message, Json::array({3}));
  EXPECT_EQ(call("type", Json::array({3})).message, "triggered");
  EXPECT_EQ(call("type", Json::array({99})).message, "unknown");
}

TEST_F(LocalNotificationTest, AFiredNotificationSetsTheApplicationsBadge) {
  auto application = std::make_shared<twk::Application>(nullptr);
  twk::Application::setShared(application);
  host_.addPlugin<RMDBadge>("Badge");
  auto badge = [&] {
    const auto before = host_.callbacks().size();
    host_.send(Json::array({"Badge" + std::to_string(++sent_), "Badge", "get", Json::array()}));
    loop_->runUntil([&] { return host_.callbacks().size() > before; });
    return host_.callbacks().back().message;
  };
  ready();
  authorize();
  application->setApplicationIconBadgeNumber(2);
  call("schedule",
       Json::array({{{"id", 1}, {"badge", 8}, {"trigger", {{"in", 5}, {"unit", "second"}}}},
                    {{"id", 2}, {"badge", 9}, {"silent", true}, {"trigger", {{"in", 9}, {"unit", "second"}}}}}));
  EXPECT_EQ(badge(), 2);
  loop_->advance(5);
  EXPECT_EQ(badge(), 8);
  // A silent notification is presented with nothing, its badge included.
  loop_->advance(5);
  EXPECT_EQ(badge(), 8);
  twk::Application::setShared(nullptr);
}

TEST_F(LocalNotificationTest, PresentationWhileRunningFollowsSilentAndPriority) {
  struct Case {
    Json options;
    bool active;
    unsigned expected;
  };
  const Case cases[] = {
      {{{"id", 1}, {"silent", true}}, true, 0},
      {{{"id", 2}, {"priority", 0}}, true, 3},
      {{{"id", 3}, {"priority", 1}}, true, 7},
      {{{"id", 4}, {"priority", 0}}, false, 7},
  };
  // Silent gives 0 and priority 0 gives 3 while active; priority 1 while active gives 7, and so
  // does priority 0 in the background.
  for (const auto& c : cases) {
    twk::NotificationCenter::defaultCenter().post(c.active ? UIApplicationDidBecomeActiveNotification
                                                           : UIApplicationDidEnterBackgroundNotification);
    // 99 is none of the expected values, so a completion that is not called before the check shows
    // up as a failure.
    unsigned presented = 99;
    plugin_->willPresentNotification(RMDNotificationContent(c.options).request(),
                                     [&](unsigned options) { presented = options; });
    EXPECT_EQ(presented, c.expected) << c.options;
  }
}

TEST_F(LocalNotificationTest, ResponsesFireClearFirstAndATapBeforeReadyIsKeptForLaunch) {
  authorize();
  call("actions", Json::array({{{"actionGroupId", "chat"},
                                {"actions", {{{"id", "reply"}, {"type", "input"}, {"title", "Reply"}}}}}}));
  // Neither entry has a trigger, so both get the shortest delay and fire within the one second
  // advanced below. Only 5 names the group registered above, and its display entry is the one
  // checked for an action.
  call("schedule", Json::array({{{"id", 5}, {"actionGroupId", "chat"}}, {{"id", 6}}}));
  loop_->advance(1);
  ASSERT_EQ(display_->shown().size(), 2u);
  EXPECT_EQ(display_->shown()[0].actions.size(), 1u);
  // This tap comes before `ready`, so it must be kept as launch details as well as queued as an
  // event. The answer to 5 comes after `ready` and must leave those details alone.
  display_->answer("6", twk::NotificationDefaultActionIdentifier);
  EXPECT_EQ(plugin_->launchDetails(), std::pair(std::int64_t{6}, std::string("click")));
  ready();
  display_->answer("5", "reply", std::string("soon"));
  loop_->runUntilIdle();
  EXPECT_EQ(eventNames(),
            (std::vector<std::string>{"add", "add", "trigger", "trigger", "clear", "click", "clear", "reply"}));
  EXPECT_NE(events().back().find(R"("text":"soon")"), std::string::npos) << events().back();
  post("launch");
  // The second request must write nothing: the statement is counted once, so the kept details are
  // used up by the first.
  post("launch");
  size_t launches = 0;
  for (const auto& script : host_.engine()->evaluatedScripts()) {
    if (script == "tanwick.plugins.notification.local.launchDetails = {id:6, action:'click'}") ++launches;
  }
  EXPECT_EQ(launches, 1u);
}

TEST_F(LocalNotificationTest, ADismissalFiresOnlyClear) {
  call("schedule", Json::array({{{"id", 8}}}));
  loop_->advance(1);
  ready();
  // The dismiss action has no event of its own, unlike a tap, which gives `clear` and then
  // `click`.
  display_->answer("8", twk::NotificationDismissActionIdentifier);
  loop_->runUntilIdle();
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"add", "trigger", "clear"}));
}

TEST_F(LocalNotificationTest, UpdateFiresTwiceAndTheUpdatedNotificationFiresNoTrigger) {
  ready();
  call("schedule", Json::array({{{"id", 1}, {"title", "Old"}, {"trigger", {{"in", 10}, {"unit", "second"}}}}}));
  // Id 404 matches nothing and adds no event. The update of 1 gives two events, the first with the
  // old options and the second with the new ones, and neither the event nor a later query shows
  // the update mark.
  EXPECT_EQ(call("update", Json::array({{{"id", 1}, {"title", "New"}}, {{"id", 404}, {"title", "None"}}})).message,
            false);
  const auto all = events();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_NE(all[1].find(R"("title": "Old")"), std::string::npos) << all[1];
  EXPECT_NE(all[2].find(R"("title": "New")"), std::string::npos) << all[2];
  EXPECT_EQ(all[2].find("updatedAt"), std::string::npos) << all[2];
  EXPECT_EQ(call("notification", Json::array({1})).message,
            Json({{"id", 1}, {"title", "New"}, {"trigger", {{"in", 10}, {"unit", "second"}}}}));
  // The new options name no trigger, yet the old one of 10 seconds still applies. The notification
  // is delivered and listed as triggered, but the page gets no `trigger` event for it.
  loop_->advance(10);
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"add", "update", "update"}));
  EXPECT_EQ(call("triggeredIds").message, Json::array({1}));
}

TEST_F(LocalNotificationTest, QueriesClearAndCancel) {
  ready();
  // One minute is the shortest repeat allowed, so advancing 60 seconds delivers 2 once and leaves
  // it pending again, while 5 still has most of its hour to go.
  call("schedule", Json::array({{{"id", 2}, {"trigger", {{"every", 1}, {"unit", "minute"}}}},
                                {{"id", 5}, {"trigger", {{"in", 1}, {"unit", "hour"}}}}}));
  loop_->advance(60);
  // 2 repeats: pending and delivered at once.
  EXPECT_EQ(call("ids").message, Json::array({2, 5, 2}));
  EXPECT_EQ(call("type", Json::array({2})).message, "triggered");
  // Ids may be numbers or numeric text. The result follows the store's order 2, 5, 2 and not the
  // order asked for, so two ids give three entries.
  const auto byIds = call("notifications", Json::array({5, "2"})).message;
  ASSERT_EQ(byIds.size(), 3u);
  EXPECT_EQ(byIds[0]["id"], 2);
  EXPECT_EQ(byIds[1]["id"], 5);
  EXPECT_EQ(call("scheduledNotifications", Json::array({5})).message.size(), 1u);
  EXPECT_EQ(call("triggeredNotifications").message.size(), 1u);
  EXPECT_TRUE(call("notification", Json::array({77})).message.is_null());

  // Clearing takes away the delivered copy of 2 and leaves its pending one. The unknown id 77
  // neither fails the action nor adds a `clear` event to the list checked at the end.
  EXPECT_EQ(call("clear", Json::array({2, 77})).status, TWKCommandStatusOK);
  EXPECT_EQ(call("ids").message, Json::array({2, 5}));
  EXPECT_EQ(call("cancel", Json::array({5})).status, TWKCommandStatusOK);
  EXPECT_EQ(call("ids").message, Json::array({2}));
  call("cancelAll");
  EXPECT_EQ(call("ids").message, Json::array());
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"add", "add", "trigger", "clear", "cancel", "cancelall"}));
}

TEST_F(LocalNotificationTest, IdsThatAreNotNumbersMatchNothing) {
  ready();
  // One notification without an id (id 0) beside 5.
  call("schedule", Json::array({{{"title", "no id"}, {"trigger", {{"in", 1}, {"unit", "hour"}}}},
                                {{"id", 5}, {"trigger", {{"in", 1}, {"unit", "hour"}}}}}));
  const struct {
    Json id;
    std::optional<int> found;
  } cases[] = {
      {5, 5},
      {"5", 5},
      {5.0, 5},
      {"5.0", 5},
      {"+5", 5},
      {0, 0},
      {"0", 0},
      {"abc", {}},
      {"", {}},
      {"5abc", {}},
      {" 5", {}},
      {"0x5", {}},
      {"inf", {}},
      {5.5, {}},
      {"5.5", {}},
      {nullptr, {}},
      {true, {}},
      {false, {}},
      {Json::array({5}), {}},
      {Json::object(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.dump());
    const auto type = call("type", Json::array({c.id})).message;
    const auto one = call("notification", Json::array({c.id})).message;
    const auto many = call("notifications", Json::array({c.id})).message;
    if (c.found) {
      EXPECT_EQ(type, "scheduled");
      ASSERT_TRUE(one.is_object());
      EXPECT_EQ(one.value("id", 0), *c.found);
      EXPECT_EQ(many.size(), 1u);
    } else {
      EXPECT_EQ(type, "unknown");
      EXPECT_TRUE(one.is_null()) << one;
      EXPECT_EQ(many, Json::array());
      // Clearing or cancelling it touches no notification.
      call("clear", Json::array({c.id}));
      call("cancel", Json::array({c.id}));
      EXPECT_EQ(call("ids").message, Json::array({0, 5}));
    }
  }
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"add", "add"}));
  call("cancel", Json::array({"5"}));
  EXPECT_EQ(call("ids").message, Json::array({0}));
}

TEST_F(LocalNotificationTest, FarFutureAndFarPastTriggersStayPendingAndNeverFireAtOnce) {
  ready();
  authorize();
  const Json triggers[] = {
      {{"in", 1000}, {"unit", "year"}},
      {{"in", 300}, {"unit", "year"}},
      {{"in", 1e300}, {"unit", "year"}},
      {{"in", 1e300}, {"unit", "second"}},
      {{"every", 1e300}, {"unit", "year"}},
      {{"every", 1e12}, {"unit", "day"}},
      {{"at", 1e17}},
      {{"at", 1e300}},
      {{"at", -1e17}},
      {{"every", {{"year", 3000}, {"month", 1}, {"day", 1}}}},
  };
  Json options = Json::array();
  Json ids = Json::array();
  for (int id = 1; id <= static_cast<int>(std::size(triggers)); ++id) {
    options.push_back({{"id", id}, {"trigger", triggers[id - 1]}});
    ids.push_back(id);
  }
  call("schedule", options);
  loop_->advance(2 * 24 * 60 * 60);
  EXPECT_EQ(call("scheduledIds").message, ids);
  EXPECT_EQ(call("triggeredIds").message, Json::array());
  EXPECT_TRUE(display_->shown().empty());
  for (const auto& name : eventNames()) EXPECT_EQ(name, "add");
  // What the page sent comes back as it was sent.
  EXPECT_EQ(call("notification", Json::array({3})).message, options[2]);
}

}  // namespace
