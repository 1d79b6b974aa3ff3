/*
 * Checks the bridge between a page and its plug-ins as the controller sets it up: a command queue
 * and a command delegate, made by factory methods that an application may override. A command
 * batch goes into the queue, is executed by the plug-in registered for its service, and the result
 * comes back through the delegate to a recording engine.
 */
#include "host/view_controller.hpp"

#include "host/main_command_delegate.hpp"
#include "host/main_command_queue.hpp"
#include "host/plugin.hpp"
#include "host/testing/recording_engine.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

namespace {

// Sends a command's arguments back unchanged under the same callback id, so the recorded callback
// shows the whole round trip.
class EchoPlugin : public TWKPlugin {
 public:
  EchoPlugin() : TWKPlugin("EchoPlugin") {}
  const TWKActionTable& actions() const override {
    static const auto table = TWKActionTable::of<EchoPlugin>({{"echo", &EchoPlugin::echo}});
    return table;
  }
  void echo(const TWKInvokedUrlCommand& command) {
    commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, command.arguments()), command.callbackId());
  }
};

// An application's controller with its own bridge classes.
class ApplicationViewController : public TWKViewController {
 public:
  using TWKViewController::TWKViewController;

 protected:
  // The link to the controller is weak, since the controller owns the queue and a shared one would
  // keep both alive. weak_from_this() is empty until a shared pointer owns the controller, so this
  // must not run in the constructor.
  std::shared_ptr<TWKCommandQueue> makeCommandQueue() override {
    return std::make_shared<MainCommandQueue>(weak_from_this());
  }
  std::shared_ptr<TWKCommandDelegateImpl> makeCommandDelegate() override {
    return std::make_shared<MainCommandDelegate>(weak_from_this());
  }
};

}  // namespace

TEST(ViewController, CreatesItsBridgeLinkedToItself) {
  auto loop = twk::HeadlessRunLoop::install();
  auto host = TWKViewController::create();
  ASSERT_TRUE(host->commandQueue());
  ASSERT_TRUE(host->commandDelegate());
  EXPECT_FALSE(host->commandQueue()->currentlyExecuting());
  EXPECT_TRUE(host->pluginObjects().empty());
  // Only the controller holds itself: the bridge keeps weak links.
  std::weak_ptr<TWKViewController> weak = host;
  host.reset();
  EXPECT_TRUE(weak.expired());
}

TEST(ViewController, AnApplicationsBridgeClassesRunCommandsTheSameWay) {
  auto loop = twk::HeadlessRunLoop::install();
  auto host = TWKViewController::create<ApplicationViewController>();
  ASSERT_TRUE(std::dynamic_pointer_cast<MainCommandQueue>(host->commandQueue()));
  ASSERT_TRUE(std::dynamic_pointer_cast<MainCommandDelegate>(host->commandDelegate()));
  auto engine = std::make_shared<TWKRecordingEngine>();
  host->setWebViewEngine(engine);
  auto echo = std::make_shared<EchoPlugin>();
  echo->initWithWebViewEngine(engine);
  host->registerPluginWithPluginName(echo, "Echo");

  // Each command is an array of callback id, service, action and arguments.
  host->commandQueue()->enqueueCommandBatch(R"([["e1","Echo","echo",[1,"two"]]])");
  host->commandQueue()->executePending();
  EXPECT_EQ(engine->callbacks(), (std::vector<TWKPageCallback>{{"e1", 1, Json::array({1, "two"}), false}}));
  // The lookup uses "echo" although the plug-in was registered as "Echo": service names are
  // matched in lower case.
  EXPECT_EQ(host->commandDelegate()->getCommandInstance("echo"), echo);
}
