/*
 * Exercises the controller without a web view: messages go straight into deliver(), and Recorder
 * handlers keep what arrives so that a test can check who received it. The tests cover routing by
 * name, the refusal of a taken name, and the notices to observers.
 */
#include "platform/web/user_content_controller.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Recorder : twk::ScriptMessageHandler {
  std::vector<twk::ScriptMessage> messages;
  void didReceiveScriptMessage(twk::UserContentController&, const twk::ScriptMessage& message) override {
    messages.push_back(message);
  }
};

}  // namespace

TEST(UserContentController, DeliversToTheHandlerOfTheMessagesName) {
  twk::UserContentController controller;
  auto bridge = std::make_shared<Recorder>();
  auto other = std::make_shared<Recorder>();
  ASSERT_TRUE(controller.addScriptMessageHandler(bridge, "tanwick"));
  ASSERT_TRUE(controller.addScriptMessageHandler(other, "other"));

  // The second field is JSON text; body() gives it back parsed, so element 1 of this array is "S".
  controller.deliver({"tanwick", R"(["cb", "S", "a", []])", {}, {}});
  // No handler has this name, so the message is dropped and the count for bridge stays at 1.
  controller.deliver({"nobody", "1", {}, {}});

  ASSERT_EQ(bridge->messages.size(), 1u);
  EXPECT_EQ(bridge->messages[0].body()[1], "S");
  EXPECT_TRUE(other->messages.empty());
}

TEST(UserContentController, ATakenNameIsRefusedAndARemovedOneIsFreeAgain) {
  twk::UserContentController controller;
  auto first = std::make_shared<Recorder>();
  auto second = std::make_shared<Recorder>();
  ASSERT_TRUE(controller.addScriptMessageHandler(first, "tanwick"));
  // A refused handler must not displace the one in place: message "1" below still reaches first.
  EXPECT_FALSE(controller.addScriptMessageHandler(second, "tanwick"));

  controller.deliver({"tanwick", "1", {}, {}});
  EXPECT_EQ(first->messages.size(), 1u);
  EXPECT_TRUE(second->messages.empty());

  controller.removeScriptMessageHandlerForName("tanwick");
  EXPECT_TRUE(controller.addScriptMessageHandler(second, "tanwick"));
  controller.deliver({"tanwick", "2", {}, {}});
  // Only "2" is counted, since "1" was delivered before second was registered.
  EXPECT_EQ(second->messages.size(), 1u);
}

TEST(UserContentController, ObserversHearEveryChangeUntilRemoved) {
  twk::UserContentController controller;
  int changes = 0;
  auto id = controller.addChangeObserver([&] { ++changes; });
  controller.addUserScript({"window.a = 1;"});
  ASSERT_TRUE(controller.addScriptMessageHandler(std::make_shared<Recorder>(), "x"));
  controller.removeScriptMessageHandlerForName("x");
  controller.removeScriptMessageHandlerForName("x");  // nothing to remove: no change
  // One change for the script, one for adding "x" and one for its first removal.
  EXPECT_EQ(changes, 3);
  controller.removeChangeObserver(id);
  // Clearing notifies whatever the list holds, so an observer still registered would bring the
  // count to 4.
  controller.removeAllUserScripts();
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(controller.userScripts().empty());
}
