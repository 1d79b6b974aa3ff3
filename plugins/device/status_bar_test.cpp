#include "plugins/device/status_bar.hpp"

#include "host/command_queue.hpp"
#include "host/view_controller_testing.hpp"
#include "platform/headless/headless_web_view.hpp"
#include "platform/ui/application.hpp"
#include "platform/ui/window.hpp"

#include <gtest/gtest.h>

namespace {

constexpr twk::Rect kWindow{{0, 0}, {800, 600}};
// The bar's 24 comes off the top and off the height: 600 - 24 = 576.
constexpr twk::Rect kBelowTheBar{{0, 24}, {800, 576}};
constexpr twk::Rect kTheBar{{0, 0}, {800, 24}};

// The fields are the callback id used by send(), the OK status, the payload and the keep-callback
// flag that sendEvent sets.
const TWKPageCallback kVisible{"StatusBar1", 1, true, true};
const TWKPageCallback kHidden{"StatusBar1", 1, false, true};
const TWKPageCallback kTapped{"StatusBar1", 1, Json{{"type", "tap"}}, true};

// The host in the application's window, with the status bar plug-in created as on the
// page's first call.
class StatusBarTest : public testing::Test {
 protected:
  explicit StatusBarTest(const std::string& infoBody = "", const std::string& preferences = "",
                         std::shared_ptr<TWKWebViewEngineProtocol> engine = nullptr)
      : app(infoBody, configWith(preferences)), engine_(std::move(engine)) {
    twk::Application::setShared(application);
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    plugin->initWithWebViewEngine(engine_ ? engine_ : host->webViewEngine());
    host->registerPluginWithPluginName(plugin, "StatusBar");
  }

  void send(const char* action, Json arguments = Json::array()) {
    // All commands carry the same callback id, but the plug-in keeps it only from `_ready`. The
    // other actions send no result of their own, so events() shows just the status-bar events.
    host->commandQueue()->execute(
        TWKInvokedUrlCommand::commandFromJson(Json{"StatusBar1", "StatusBar", action, std::move(arguments)}));
    // Runs what is due now; the layout that waits 0.1 s after a frame change stays pending.
    app.loop->runUntilIdle();
  }

  // The events that reached the page since the last look.
  std::vector<TWKPageCallback> events() {
    app.loop->runUntilIdle();
    auto engine = TWKTestApplication::engineOf(*host);
    auto callbacks = engine->callbacks();
    engine->clearRecords();
    return callbacks;
  }

  twk::Rect webViewFrame() const { return host->webView()->frame(); }
  bool backgroundShown() const {
    auto background = plugin->statusBarBackgroundView();
    // Both parts matter: overlaying takes the view out of the tree, while hide removes it and sets
    // its hidden flag too.
    return background->superview() == host->view() && !background->isHidden();
  }
  twk::StatusBar& bar() const { return app.backend->statusBar(); }

  TWKTestApplication app;
  std::shared_ptr<TWKWebViewEngineProtocol> engine_;
  std::shared_ptr<twk::Application> application = std::make_shared<twk::Application>(nullptr);
  std::shared_ptr<twk::Window> window = std::make_shared<twk::Window>(kWindow);
  std::shared_ptr<TWKViewController> host = TWKViewController::create();
  std::shared_ptr<TWKStatusBar> plugin = std::make_shared<TWKStatusBar>();
};

// The false value makes the plug-in bypass the controller and set the bar itself.
class StatusBarWithoutControllerAppearance : public StatusBarTest {
 protected:
  StatusBarWithoutControllerAppearance()
      : StatusBarTest("<key>UIViewControllerBasedStatusBarAppearance</key><false/>\n") {}
};

// An engine whose web view scrolls its page, as the program's does.
class ScrollingPageEngine : public TWKTestEngine {
 public:
  std::shared_ptr<twk::View> engineWebView() const override { return web; }
  std::shared_ptr<twk::HeadlessWebView> web =
      std::make_shared<twk::HeadlessWebView>(kWindow, twk::WebViewConfiguration{});
};

// The page's scrolling heard from a tap on the bar, with or without
// StatusBarDefaultScrollToTop.
class StatusBarOverAScrollingPage : public StatusBarTest, public testing::WithParamInterface<const char*> {
 protected:
  StatusBarOverAScrollingPage()
      : StatusBarTest("",
                      *GetParam()
                          ? std::string("<preference name='StatusBarDefaultScrollToTop' value='") + GetParam() + "' />"
                          : std::string(),
                      std::make_shared<ScrollingPageEngine>()) {}
  std::vector<std::string> pageScripts() const {
    return std::static_pointer_cast<ScrollingPageEngine>(engine_)->web->evaluatedScripts();
  }
};

// The values arrive as text: 'false' is judged by its first letter, and the mixed case of
// 'LightContent' has to be lowered before it matches a style.
class StatusBarWithPreferences : public StatusBarTest {
 protected:
  StatusBarWithPreferences()
      : StatusBarTest("",
                      "<preference name='StatusBarBackgroundColor' value='#336699' />"
                      "<preference name='StatusBarStyle' value='LightContent' />"
                      "<preference name='StatusBarOverlaysWebView' value='false' />") {}
};

}  // namespace

// Events come from the bar's notification, so a second hide or show, which returns early, must
// yield none.
TEST_F(StatusBarTest, ReadyReportsTheVisibilityAndHideAndShowReportEachChange) {
  send("_ready");
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{kVisible});

  send("hide");
  EXPECT_TRUE(bar().isHidden());
  EXPECT_FALSE(plugin->statusBarVisible());
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{kHidden});
  send("hide");  // already hidden: nothing more
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{});

  send("show");
  EXPECT_FALSE(bar().isHidden());
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{kVisible});
  send("show");
  EXPECT_TRUE(plugin->statusBarVisible());
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{});
}

TEST_F(StatusBarTest, NoEventsReachThePageBeforeReadyOrAfterANewPageStarts) {
  send("hide");
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{});
  // The earlier hide was not queued; `_ready` reports the state it finds, which is hidden.
  send("_ready");
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{kHidden});
  // Called directly to play the part of a new page: the callback id is dropped, and the show that
  // follows has nowhere to report.
  plugin->onReset();
  send("show");
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{});
}

TEST_F(StatusBarTest, TheWebViewStartsBelowTheBarOnlyWhenItDoesNotOverlay) {
  send("_ready");
  EXPECT_TRUE(plugin->statusBarOverlaysWebView());
  // A wrong frame on purpose, so that the check below passes only if resizeWebView really sets it.
  host->webView()->setFrame({{0, 50}, {10, 10}});
  plugin->resizeWebView();
  // Overlaying: the whole window; the bar reaches into the web view as its safe area.
  EXPECT_EQ(webViewFrame(), kWindow);
  EXPECT_FALSE(backgroundShown());

  send("overlaysWebView", Json::array({false}));
  EXPECT_EQ(webViewFrame(), kBelowTheBar);
  ASSERT_TRUE(backgroundShown());
  EXPECT_EQ(plugin->statusBarBackgroundView()->frame(), kTheBar);
  EXPECT_EQ(host->view()->subviews().back(), plugin->statusBarBackgroundView());  // above the web view

  // The overlay flag stays false here; the web view fills the window because the hidden bar takes
  // no height.
  send("hide");
  EXPECT_EQ(webViewFrame(), kWindow);
  EXPECT_FALSE(backgroundShown());
  send("show");
  EXPECT_EQ(webViewFrame(), kBelowTheBar);
  EXPECT_TRUE(backgroundShown());
  // Checks the size again because show takes it anew from the bar.
  EXPECT_EQ(plugin->statusBarBackgroundView()->frame(), kTheBar);

  send("overlaysWebView", Json::array({true}));
  EXPECT_EQ(webViewFrame(), kWindow);
  EXPECT_FALSE(backgroundShown());
}

TEST_F(StatusBarTest, OverlayingOnSystemsBeforeElevenLeavesWhatExceedsTwentyPoints) {
  // The version is read at each layout, so changing it after start-up takes effect. The bar's 24
  // less 20 leaves a top of 4 and a height of 596.
  app.backend->device.systemVersion = "10.3";
  plugin->resizeWebView();
  EXPECT_EQ(webViewFrame(), (twk::Rect{{0, 4}, {800, 596}}));
}

TEST_F(StatusBarTest, OverlaysWebViewTakesAnythingButANumberOrBooleanAsTrue) {
  struct Case {
    Json arguments;
    bool overlays;
  };
  // Overlaying starts as true and the expected values alternate through the sixth case, so each of
  // those calls has to change the flag to pass.
  const Case cases[] = {
      {Json::array({false}), false},  {Json::array({"no"}), true}, {Json::array({0}), false},
      {Json::array({nullptr}), true}, {Json::array({0.0}), false}, {Json::array(), true},
      {Json::array({1}), true},
  };
  for (const auto& c : cases) {
    send("overlaysWebView", c.arguments);
    EXPECT_EQ(plugin->statusBarOverlaysWebView(), c.overlays) << c.arguments;
    EXPECT_EQ(webViewFrame(), c.overlays ? kWindow : kBelowTheBar) << c.arguments;
  }
}

TEST_F(StatusBarTest, HexColoursNeedTheHashAndSixDigits) {
  const twk::Color red{1, 0, 0, 1};
  struct Case {
    Json arguments;
    std::optional<twk::Color> color;
  };
  // The cases share one plug-in and run in order: the second and third expect the red left by the
  // first. In the fourth, the blue digits 80 are 128 in decimal, hence 128 / 255.0.
  const Case cases[] = {
      {Json::array({"#FF0000"}), red},
      {Json::array({"FF0000"}), red},  // ignored: the colour stays
      {Json::array({"#F00"}), red},
      {Json::array({"#00ff80zz"}), twk::Color{0, 1, 128 / 255.0, 1}},  // up to the first non-digit
      {Json::array({42}), twk::Color{0, 0, 0, 1}},                     // not a text: "#000000"
  };
  for (const auto& c : cases) {
    send("backgroundColorByHexString", c.arguments);
    // The kept colour and the painted one are checked apart, since the named colours change only
    // the latter.
    EXPECT_EQ(plugin->statusBarBackgroundColor(), c.color) << c.arguments;
    EXPECT_EQ(plugin->statusBarBackgroundView()->backgroundColor(), c.color) << c.arguments;
  }
}

TEST_F(StatusBarTest, NamedColoursPaintTheViewButAreNotKept) {
  send("backgroundColorByName", Json::array({"red"}));
  EXPECT_EQ(plugin->statusBarBackgroundView()->backgroundColor(), (twk::Color{1, 0, 0, 1}));
  // Only the hex action and the colour preference write the kept colour, and neither was used
  // here.
  EXPECT_EQ(plugin->statusBarBackgroundColor(), std::nullopt);
  send("backgroundColorByName", Json::array({"chartreuse"}));  // no such colour: nothing changes
  EXPECT_EQ(plugin->statusBarBackgroundView()->backgroundColor(), (twk::Color{1, 0, 0, 1}));
  send("backgroundColorByName", Json::array({7}));  // not a text: "black"
  EXPECT_EQ(plugin->statusBarBackgroundView()->backgroundColor(), (twk::Color{0, 0, 0, 1}));

  // A new background view takes the kept colour (none), not the named one.
  send("overlaysWebView", Json::array({false}));
  EXPECT_EQ(plugin->statusBarBackgroundView()->backgroundColor(), std::nullopt);
}

TEST_F(StatusBarTest, StylesGoThroughTheHostControllersAnswers) {
  struct Case {
    const char* action;
    int style;
  };
  // The default style stands between the light ones, so each action has to change the style and
  // cannot pass on what the previous one left.
  const Case cases[] = {{"styleLightContent", 1},
                        {"styleDefault", 0},
                        {"styleBlackTranslucent", 1},
                        {"styleDefault", 0},
                        {"styleBlackOpaque", 1}};
  for (const auto& c : cases) {
    send(c.action);
    // The controller holds the style and the bar shows it; checking both proves that the refresh
    // carried it across.
    EXPECT_EQ(host->sb_statusBarStyle(), c.style) << c.action;
    EXPECT_EQ(bar().style(), static_cast<twk::StatusBarStyle>(c.style)) << c.action;
  }
  send("hide");
  EXPECT_EQ(host->sb_hideStatusBar(), true);
  EXPECT_TRUE(host->prefersStatusBarHidden());
}

TEST_F(StatusBarWithoutControllerAppearance, StylesAndVisibilityGoToTheApplicationsBarDirectly) {
  EXPECT_FALSE(plugin->uiviewControllerBasedStatusBarAppearance());
  send("styleLightContent");
  send("hide");
  EXPECT_EQ(bar().style(), twk::StatusBarStyle::LightContent);
  EXPECT_TRUE(bar().isHidden());
  // Still unset, which shows that neither call went by way of the controller.
  EXPECT_EQ(host->sb_statusBarStyle(), std::nullopt);
  EXPECT_EQ(host->sb_hideStatusBar(), std::nullopt);
}

TEST_F(StatusBarWithPreferences, PreferencesColourAndStyleAtStartAndOverlayAtReady) {
  // The hex pairs 33, 66 and 99 are 51, 102 and 153, each divided by 255.
  EXPECT_EQ(plugin->statusBarBackgroundColor(), (twk::Color{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}));
  EXPECT_EQ(bar().style(), twk::StatusBarStyle::LightContent);
  // The colour and style preferences are applied at start-up, but the overlay preference waits for
  // `_ready`, so the initial true still stands.
  EXPECT_TRUE(plugin->statusBarOverlaysWebView());
  send("_ready");
  EXPECT_FALSE(plugin->statusBarOverlaysWebView());
  EXPECT_EQ(webViewFrame(), kBelowTheBar);
  EXPECT_TRUE(backgroundShown());
  // Turning overlaying off built a new background view, which must have taken the kept colour.
  EXPECT_EQ(plugin->statusBarBackgroundView()->backgroundColor(), plugin->statusBarBackgroundColor());
}

TEST_F(StatusBarTest, ATapOnTheBarReachesThePageAndNothingScrolls) {
  send("_ready");
  // Throws away the visibility event sent by `_ready`, so that only the tap is left to compare.
  events();
  bar().tap();
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{kTapped});
}

TEST_P(StatusBarOverAScrollingPage, ATapScrollsThePageToItsTopOnlyWhenThePreferenceIsTrue) {
  send("_ready");
  events();
  const auto before = pageScripts().size();
  bar().tap();
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{kTapped}) << "the page hears the tap either way";
  const auto scripts = pageScripts();
  const std::vector<std::string> scrolled(scripts.begin() + static_cast<std::ptrdiff_t>(before), scripts.end());
  const bool scrollsToTop = std::string(GetParam()) == "true" || std::string(GetParam()) == "1";
  EXPECT_EQ(scrolled, scrollsToTop ? std::vector<std::string>{"window.scrollTo(window.scrollX, 0);"}
                                   : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Preference, StatusBarOverAScrollingPage, testing::Values("true", "1", "false", ""));

TEST_F(StatusBarTest, FullScreenHidesTheBarAndTheLayoutFollowsATenthOfASecondLater) {
  send("_ready");
  send("overlaysWebView", Json::array({false}));
  events();
  // The bar is hidden here without the plug-in's hide action, yet the page hears of it through the
  // same notification.
  bar().setWindowFullscreen(true);
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{kHidden});
  EXPECT_EQ(webViewFrame(), kBelowTheBar);  // the layout follows after 0.1 s
  // Just the plug-in's delay: the waiting layout now runs, finds the bar without height and gives
  // the web view the whole window.
  app.loop->advance(0.1);
  EXPECT_EQ(webViewFrame(), kWindow);

  bar().setWindowFullscreen(false);
  EXPECT_EQ(events(), std::vector<TWKPageCallback>{kVisible});
  app.loop->advance(0.1);
  EXPECT_EQ(webViewFrame(), kBelowTheBar);
}

TEST_F(StatusBarTest, ANewSizeOfTheWindowKeepsTheWebViewBelowTheBar) {
  send("overlaysWebView", Json::array({false}));
  // The clock is not advanced afterwards, so the new layout must be in place without the 0.1 s
  // wait. The height is 700 - 24 = 676, and the background strip follows the new width.
  window->transitionToSize({1000, 700});
  EXPECT_EQ(webViewFrame(), (twk::Rect{{0, 24}, {1000, 676}}));
  EXPECT_EQ(plugin->statusBarBackgroundView()->frame(), (twk::Rect{{0, 0}, {1000, 24}}));
}
