#include "kit/tanwick_plugin_test_host.hpp"

#include <gtest/gtest.h>

namespace {

class Greeter : public TWKPlugin {
 public:
  Greeter() : TWKPlugin("Greeter") {}
  const TWKActionTable& actions() const override {
    static const auto table =
        TWKActionTable::of<Greeter>({{"greet", &Greeter::greet}, {"greetLater", &Greeter::greetLater}});
    return table;
  }
  void greet(const TWKInvokedUrlCommand& command) {
    const std::string name = command.argumentAtIndex(0, Json("nobody"))->get<std::string>();
    commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, "Hello, " + name), command.callbackId());
  }
  // Answers from a background thread, and tells the page after the delay it was given.
  void greetLater(const TWKInvokedUrlCommand& command) {
    auto delegate = commandDelegate();
    const auto callbackId = command.callbackId();
    const double delay = command.argumentAtIndex(0, Json(0))->get<double>();
    delegate->runInBackground([delegate, callbackId, delay] {
      auto result = TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, "later");
      result->setKeepCallbackAsBool(true);
      delegate->sendPluginResult(result, callbackId);
      twk::mainRunLoop().postDelayed(delay, [delegate] { delegate->evalJs("greeted()"); });
    });
  }
};

TEST(TanwickPluginTestHost, RecordsAnswersFromTheMainThreadAndFromBackgroundWorkAndScriptsAfterTheClockMoves) {
  TanwickPluginTestHost host;
  host.addPlugin<Greeter>("Greeter");
  EXPECT_TRUE(host.send("cb1", "Greeter", "greet", Json::array({"Ada"})));
  EXPECT_FALSE(host.send("cb2", "Greeter", "wave"));
  ASSERT_EQ(host.answers().size(), 1u);
  EXPECT_EQ(host.answers()[0].callbackId, "cb1");
  EXPECT_EQ(host.answers()[0].status, TWKCommandStatusOK);
  EXPECT_EQ(host.answers()[0].message, Json("Hello, Ada"));

  EXPECT_TRUE(host.send("cb3", "Greeter", "greetLater", Json::array({5})));
  ASSERT_EQ(host.answers().size(), 2u);
  EXPECT_EQ(host.answers()[1].message, Json("later"));
  EXPECT_TRUE(host.answers()[1].keepCallback);
  host.advance(4);
  EXPECT_EQ(host.scripts(), std::vector<std::string>{});
  host.advance(1);
  EXPECT_EQ(host.scripts(), std::vector<std::string>{"greeted()"});
}

}  // namespace
