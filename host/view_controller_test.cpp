#include "host/view_controller.hpp"

#include "host/main_command_delegate.hpp"
#include "host/main_command_queue.hpp"
#include "host/plugin.hpp"
#include "host/testing/recording_engine.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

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
 protected:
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

  host->commandQueue()->enqueueCommandBatch(R"([["e1","Echo","echo",[1,"two"]]])");
  host->commandQueue()->executePending();
  EXPECT_EQ(engine->callbacks(), (std::vector<TWKPageCallback>{{"e1", 1, Json::array({1, "two"}), false}}));
  EXPECT_EQ(host->commandDelegate()->getCommandInstance("echo"), echo);
}

TEST(ViewController, ErrorURLFromThePreference) {
  auto loop = twk::HeadlessRunLoop::install();
  const auto bundle = std::filesystem::temp_directory_path() / ("twk-error-url-" + std::to_string(getpid()));
  std::filesystem::create_directories(bundle / "www");
  std::ofstream(bundle / "www" / "error.html") << "x";
  auto host = TWKViewController::create();
  host->setBundleDirectory(bundle.string());
  host->setWwwFolderName("www");
  struct Case {
    Json preference;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"https://example.com/oops", "https://example.com/oops"},
      {"error.html", twk::Url::fileURLWithPath((bundle / "www" / "error.html").string()).absoluteString()},
      {"missing.html", std::nullopt},
      {3, std::nullopt},
  };
  for (const auto& c : cases) {
    Json settings = Json::object();
    if (!c.preference.is_null()) settings["errorurl"] = c.preference;
    host->setSettings(settings);
    auto url = host->errorURL();
    EXPECT_EQ(url ? std::optional<std::string>(url->absoluteString()) : std::nullopt, c.expected) << c.preference;
  }
  std::filesystem::remove_all(bundle);
}
