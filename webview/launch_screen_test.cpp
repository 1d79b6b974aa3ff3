/*
 * Sends the plug-in's actions through the host's command queue, as a page would, and reads the
 * outcome from the launch view's presented alpha. The fixture first posts the page-loaded
 * notification so that the view has faded out and `show` has something to change. The loop is
 * advanced after each step because the alpha settles only once the fade has run.
 */
#include "webview/launch_screen.hpp"

#include "host/command_queue.hpp"
#include "host/notifications.hpp"
#include "host/view_controller_testing.hpp"

#include <gtest/gtest.h>

namespace {

struct LaunchScreenPluginTest : testing::Test {
  LaunchScreenPluginTest() {
    host->view();
    plugin->initWithWebViewEngine(host->webViewEngine());
    host->registerPluginWithPluginName(plugin, "LaunchScreen");
    // The first page has loaded: the launch view fades out.
    twk::NotificationCenter::defaultCenter().post(TWKPageDidLoadNotification, host->webView().get());
    app.loop->advance(1);
  }

  void send(const char* action) {
    host->commandQueue()->execute(
        TWKInvokedUrlCommand::commandFromJson(Json{"LaunchScreen1", "LaunchScreen", action, Json::array()}));
    app.loop->advance(1);
  }

  TWKTestApplication app;
  std::shared_ptr<TWKViewController> host = TWKViewController::create();
  std::shared_ptr<TWKLaunchScreen> plugin = std::make_shared<TWKLaunchScreen>();
};

TEST_F(LaunchScreenPluginTest, ShowAndHideFadeTheLaunchViewWithoutAnswering) {
  auto launchView = host->launchView();
  ASSERT_TRUE(launchView);
  EXPECT_EQ(launchView->presentationAlpha(), 0);

  send("show");
  EXPECT_EQ(launchView->presentationAlpha(), 1);
  send("hide");
  EXPECT_EQ(launchView->presentationAlpha(), 0);
  send("show");
  EXPECT_EQ(launchView->presentationAlpha(), 1);
  EXPECT_TRUE(TWKTestApplication::engineOf(*host)->callbacks().empty());
}

TEST_F(LaunchScreenPluginTest, WithoutItsHostNothingHappens) {
  // Leaves the plug-in without a host to reach, so the alpha keeps the 0 it had after the
  // fixture's fade.
  plugin->dispose();
  send("show");
  EXPECT_EQ(host->launchView()->presentationAlpha(), 0);
}

}  // namespace
