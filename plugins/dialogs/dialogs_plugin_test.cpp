#include "plugins/dialogs/dialogs_plugin.hpp"

#include "host/command_delegate_impl.hpp"
#include "host/testing/test_host.hpp"
#include "platform/foundation/bundle_testing.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_system_sound.hpp"
#include "platform/headless/headless_web_backend.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A main bundle in a temporary folder while it lives.
class MainBundleFolder : public twk::TemporaryDirectory {
 public:
  MainBundleFolder() : previous_(twk::Bundle::mainBundle()) {
    twk::Bundle::setMainBundle(twk::Bundle::bundleWithPath(path()));
  }
  ~MainBundleFolder() { twk::Bundle::setMainBundle(previous_); }

 private:
  std::shared_ptr<twk::Bundle> previous_;
};

class NotificationPluginTest : public testing::Test {
 protected:
  NotificationPluginTest() { host.addPlugin<TWKNotification>("Notification"); }
  ~NotificationPluginTest() override {
    // Whatever is still shown goes, so that the process-wide list is empty for the next test.
    while (presenter->answer(0)) loop->runUntilIdle();
    loop->runUntilIdle();
  }

  void send(const std::string& callbackId, const std::string& action, Json arguments) {
    ASSERT_TRUE(host.send(Json::array({callbackId, "Notification", action, std::move(arguments)})));
    loop->runUntilIdle();
  }

  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<twk::HeadlessWebUIPresenter> presenter = twk::HeadlessWebUIPresenter::install();
  std::shared_ptr<twk::HeadlessSystemSoundPlayer> sounds = twk::HeadlessSystemSoundPlayer::install();
  TWKTestHost host;
};

TEST_F(NotificationPluginTest, EachDialogAnswersThePressedButtonsPositionCountedFromOne) {
  struct Case {
    const char* action;
    Json arguments;
    twk::Alert shown;
    size_t pressed;
    std::string typed;
    Json answer;
  };
  // clang-format off
  const std::vector<Case> cases{
      {"alert", {"Saved", "Files", "Fine"}, {"Files", "Saved", {"Fine"}, std::nullopt}, 0, "", 1},
      {"confirm", {"Delete?", "Files", {"OK", "Cancel"}}, {"Files", "Delete?", {"OK", "Cancel"}, std::nullopt}, 0, "", 1},
      {"confirm", {"Delete?", "Files", {"OK", "Cancel"}}, {"Files", "Delete?", {"OK", "Cancel"}, std::nullopt}, 1, "", 2},
      {"confirm", {"Which?", "", {"A", "B", "C"}}, {"", "Which?", {"A", "B", "C"}, std::nullopt}, 2, "", 3},
      // The second button without editing: the default text comes back.
      {"prompt", {"Name?", "Hi", {"OK", "Cancel"}, "abc"}, {"Hi", "Name?", {"OK", "Cancel"}, "abc"}, 1, "abc",
       {{"buttonIndex", 2}, {"input1", "abc"}}},
      // An emptied field answers the empty text, not null.
      {"prompt", {"Name?", "Hi", {"OK"}, "abc"}, {"Hi", "Name?", {"OK"}, "abc"}, 0, "", {{"buttonIndex", 1}, {"input1", ""}}},
  };
  // clang-format on
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.arguments.dump());
    const std::string callbackId = "Notification" + std::to_string(++sent);
    send(callbackId, c.action, c.arguments);
    const auto& shown = presenter->alerts().back().alert;
    EXPECT_EQ(shown.title, c.shown.title);
    EXPECT_EQ(shown.message, c.shown.message);
    EXPECT_EQ(shown.buttons, c.shown.buttons);
    EXPECT_EQ(shown.textField, c.shown.textField);
    EXPECT_TRUE(host.callbacks().empty() || host.callbacks().back().callbackId != callbackId) << "answered too early";

    ASSERT_TRUE(presenter->answer(c.pressed, c.typed));
    loop->runUntilIdle();
    ASSERT_FALSE(host.callbacks().empty());
    EXPECT_EQ(host.callbacks().back(), (TWKPageCallback{callbackId, TWKCommandStatusOK, c.answer, false}));
  }
  EXPECT_EQ(host.callbacks().size(), cases.size()) << "one answer a dialog";
}

TEST_F(NotificationPluginTest, BadArgumentsStillGiveADialogThatAnswers) {
  struct Case {
    const char* action;
    Json arguments;
    std::vector<std::string> buttons;
    std::string message;
  };
  const std::vector<Case> cases{
      {"alert", Json::array(), {"OK"}, ""},
      {"alert", {42, nullptr, 7}, {"OK"}, ""},
      {"confirm", {"m", "t", Json::array()}, {"OK"}, "m"},
      {"confirm", {"m", "t"}, {"OK"}, "m"},
      {"confirm", {"m", "t", "Only"}, {"Only"}, "m"},
      {"confirm", {"m", "t", {"A", 2, nullptr}}, {"A", "2", ""}, "m"},
      {"prompt", {"m", "t", {"OK"}, 5}, {"OK"}, "m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.arguments.dump());
    send("cb", c.action, c.arguments);
    EXPECT_EQ(presenter->alerts().back().alert.buttons, c.buttons);
    EXPECT_EQ(presenter->alerts().back().alert.message, c.message);
    const auto before = host.callbacks().size();
    ASSERT_TRUE(presenter->answer(0));
    loop->runUntilIdle();
    EXPECT_EQ(host.callbacks().size(), before + 1);
  }
  EXPECT_EQ(presenter->alerts().back().alert.textField, "") << "a default text that is not a text reads as empty";
}

TEST_F(NotificationPluginTest, DialogsWaitInOneListAndArePresentedEachOnceTheOneBeforeIsOnScreen) {
  auto second = std::make_shared<TWKNotification>();  // another instance shares the list
  second->initWithWebViewEngine(host.engine());
  second->setCommandDelegate(host.viewController()->commandDelegate());

  // All in the same turn: only the first is presented.
  host.send(Json::array({"a", "Notification", "alert", {"first", "", "OK"}}));
  second->showDialogWithMessage("second", "", {"OK"}, std::nullopt, "b", "alert");
  host.send(Json::array({"c", "Notification", "confirm", {"third", "", {"Yes", "No"}}}));
  ASSERT_EQ(presenter->alerts().size(), 1u);
  EXPECT_EQ(TWKNotification::pendingAlertCount(), 3u);

  // Each is on screen a turn after it was presented; the next then goes over it.
  loop->runUntilIdle();
  ASSERT_EQ(presenter->alerts().size(), 3u);
  EXPECT_EQ(presenter->alerts()[1].alert.message, "second");
  EXPECT_EQ(presenter->alerts()[2].alert.message, "third");
  EXPECT_EQ(TWKNotification::pendingAlertCount(), 0u);
  EXPECT_TRUE(host.callbacks().empty()) << "nothing answers before its button";

  presenter->answer(0);
  presenter->answer(0);
  presenter->answer(1);
  loop->runUntilIdle();
  EXPECT_EQ(host.callbacks(), (std::vector<TWKPageCallback>{{"a", TWKCommandStatusOK, 1, false},
                                                            {"b", TWKCommandStatusOK, 1, false},
                                                            {"c", TWKCommandStatusOK, 2, false}}));
}

TEST_F(NotificationPluginTest, ThousandsOfQueuedDialogsAreShownAFewAtATimeInOrderAndAllAnswered) {
  constexpr int kDialogs = 2000;
  for (int i = 0; i < kDialogs; ++i) {
    host.send(Json::array({"cb" + std::to_string(i), "Notification", "alert", {std::to_string(i), "", "OK"}}));
  }
  auto onScreen = [&] {
    const auto& alerts = presenter->alerts();
    return std::count_if(alerts.begin(), alerts.end(), [](const auto& alert) { return !alert.answered; });
  };
  loop->runUntilIdle();
  EXPECT_EQ(onScreen(), 3) << "a few stacked, the rest waiting";
  EXPECT_EQ(TWKNotification::pendingAlertCount(), static_cast<size_t>(kDialogs - 3));
  for (int answered = 0; answered < kDialogs; ++answered) {
    ASSERT_LE(onScreen(), 3) << "after " << answered << " answers";
    ASSERT_TRUE(presenter->answer(0)) << "after " << answered << " answers";
    loop->runUntilIdle();
  }
  ASSERT_EQ(presenter->alerts().size(), static_cast<size_t>(kDialogs));
  for (int i = 0; i < kDialogs; ++i) EXPECT_EQ(presenter->alerts()[i].alert.message, std::to_string(i));
  const auto callbacks = host.callbacks();
  ASSERT_EQ(callbacks.size(), static_cast<size_t>(kDialogs));
  for (int i = 0; i < kDialogs; ++i) EXPECT_EQ(callbacks[i].callbackId, "cb" + std::to_string(i));
}

TEST_F(NotificationPluginTest, EveryTextOfADialogIsCutToWhatAWindowShows) {
  // Two bytes a character, so that a cut by bytes would split one.
  const std::string huge(16 * 1024 * 1024, 'x');
  std::string accented;
  for (int i = 0; i < 5000; ++i) accented += "\u00e9";
  const std::string kept = std::string(twk::kMaximumAlertTextCharacters, 'x') + "\u2026";
  std::string keptAccented;
  for (size_t i = 0; i < twk::kMaximumAlertTextCharacters; ++i) keptAccented += "\u00e9";
  keptAccented += "\u2026";

  send("cb", "prompt", {huge, accented, {"OK", huge}, accented});
  const auto& shown = presenter->alerts().back().alert;
  EXPECT_EQ(shown.message, kept);
  EXPECT_EQ(shown.title, keptAccented);
  EXPECT_EQ(shown.buttons, (std::vector<std::string>{"OK", kept}));
  EXPECT_EQ(shown.textField, keptAccented);
  ASSERT_TRUE(presenter->answer(0, "typed"));
  loop->runUntilIdle();
  EXPECT_EQ(host.callbacks().back(),
            (TWKPageCallback{"cb", TWKCommandStatusOK, {{"buttonIndex", 1}, {"input1", "typed"}}, false}));

  // A text of exactly the most characters is shown whole.
  const std::string longest(twk::kMaximumAlertTextCharacters, 'y');
  send("cb2", "alert", {longest, "", "OK"});
  EXPECT_EQ(presenter->alerts().back().alert.message, longest);
}

TEST_F(NotificationPluginTest, AnAnswerAfterTheHostHasEndedGoesNowhere) {
  send("late", "confirm", {"m", "t", {"OK", "Cancel"}});
  host.viewController()->disposePlugins();
  ASSERT_TRUE(presenter->answer(0));
  loop->runUntilIdle();
  EXPECT_TRUE(host.callbacks().empty());
}

TEST_F(NotificationPluginTest, BeepPlaysTheBundlesSoundTheAskedNumberOfTimesOneAfterTheOther) {
  MainBundleFolder bundle;
  bundle.write("TWKNotification.bundle/beep.wav", "RIFF");
  const auto beepPath = twk::Bundle::mainBundle()->pathForResource("TWKNotification.bundle/beep", "wav");
  ASSERT_TRUE(beepPath);

  const struct {
    Json arguments;
    size_t beeps;
  } cases[] = {{{3}, 3}, {{1}, 1}, {{0}, 1}, {{-2}, 1}, {Json::array(), 1}, {{"two"}, 1}, {{2.7}, 2}, {{true}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    const auto before = sounds->played().size();
    send("beep", "beep", c.arguments);
    for (size_t i = 0; i < c.beeps; ++i) {
      EXPECT_EQ(sounds->playing(), 1u) << "one at a time";
      ASSERT_TRUE(sounds->finishOne());
      loop->runUntilIdle();
    }
    EXPECT_EQ(sounds->playing(), 0u);
    EXPECT_EQ(sounds->played().size() - before, c.beeps);
    EXPECT_EQ(sounds->played().back(), beepPath);
  }
  EXPECT_TRUE(host.callbacks().empty()) << "the beep answers nothing";
}

TEST_F(NotificationPluginTest, WithoutTheBundlesSoundTheDesktopsAlertSoundPlays) {
  MainBundleFolder bundle;
  send("beep", "beep", {2});
  ASSERT_TRUE(sounds->finishOne());
  loop->runUntilIdle();
  ASSERT_TRUE(sounds->finishOne());
  loop->runUntilIdle();
  EXPECT_EQ(sounds->played(), (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
}

}  // namespace
