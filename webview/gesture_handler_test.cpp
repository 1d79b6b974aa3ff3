/*
 * Checks when the gesture handler creates its long-press recognizer, with what duration, and which
 * view receives it. The fixture starts the plug-in on a test host whose web view can be given a
 * mobile layout of nested views; the last test uses the real engine on a headless backend instead.
 * Settings have to be in place before the plug-in is added, because it reads them while it is
 * being initialized.
 */
#include "webview/gesture_handler.hpp"

#include "host/testing/test_host.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_web_backend.hpp"
#include "platform/ui/scroll_view.hpp"
#include "webview/web_view_engine.hpp"

#include <gtest/gtest.h>

namespace {

// Has to match the handler's log text exactly, since the tests look it up in the captured log.
constexpr const char* kNoSubviews = "No webview subviews found, not applying the longpress fix.";

struct GestureHandlerTest : testing::Test {
  GestureHandlerTest() { log.clear(); }  // the host's own start-up lines

  // The web view as a mobile engine lays it out: a scroll view whose first subview
  // holds the page's content.
  void layOutWebView() {
    // The target sits between decoys: a plain view comes before the scroll view, an empty scroll
    // view after it, and a second view beside the content. A handler that took the wrong sibling
    // would fail the test.
    auto web = host.engine()->engineWebView();
    web->addSubview(std::make_shared<twk::View>());
    web->addSubview(scrollView);
    web->addSubview(std::make_shared<twk::ScrollView>());
    scrollView->addSubview(content);
    scrollView->addSubview(std::make_shared<twk::View>());
  }

  // Each call makes a new handler, so one test can start several with different settings.
  std::shared_ptr<TWKGestureHandler> start(Json settings) {
    host.viewController()->setSettings(std::move(settings));
    return host.addPlugin<TWKGestureHandler>("GestureHandler");
  }

  // Declared before the host so that it is constructed first and is already capturing when the
  // host starts up.
  twk::LogCapture log;
  TWKTestHost host;
  std::shared_ptr<twk::ScrollView> scrollView = std::make_shared<twk::ScrollView>();
  std::shared_ptr<twk::View> content = std::make_shared<twk::View>();
};

TEST_F(GestureHandlerTest, PreferencesChooseWhetherAndHowLongPressesAreSwallowed) {
  // The duration counts only where suppression is expected; the other rows leave it at 0 and it is
  // not compared.
  const struct {
    Json settings;
    bool suppressed;
    float duration;
  } cases[] = {
      {Json::object(), false, 0},
      {{{"suppresseslongpressgesture", "true"}}, true, 0.45f},
      {{{"suppresseslongpressgesture", "true"}, {"suppresses3dtouchgesture", "true"}}, true, 0.15f},
      {{{"suppresseslongpressgesture", "true"}, {"suppresses3dtouchgesture", "false"}}, true, 0.45f},
      {{{"suppresses3dtouchgesture", "true"}}, false, 0},
      {{{"suppresseslongpressgesture", "false"}, {"suppresses3dtouchgesture", "true"}}, false, 0},
      // Text beginning with t, T, y, Y or 1 to 9 reads true; anything else false.
      {{{"suppresseslongpressgesture", "YES"}, {"suppresses3dtouchgesture", "7"}}, true, 0.15f},
      {{{"suppresseslongpressgesture", "Tomorrow"}, {"suppresses3dtouchgesture", "y"}}, true, 0.15f},
      {{{"suppresseslongpressgesture", "1"}, {"suppresses3dtouchgesture", "0"}}, true, 0.45f},
      {{{"suppresseslongpressgesture", "no"}}, false, 0},
      {{{"suppresseslongpressgesture", "0"}}, false, 0},
      {{{"suppresseslongpressgesture", ""}}, false, 0},
      {{{"suppresseslongpressgesture", " true"}}, false, 0},
      {{{"suppresseslongpressgesture", true}}, true, 0.45f},
  };
  layOutWebView();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.dump());
    // All cases share one content view, so each is judged by how much the number of recognizers
    // grows, not by the total.
    const size_t attachedBefore = content->gestureRecognizers().size();
    auto handler = start(c.settings);
    if (!c.suppressed) {
      EXPECT_FALSE(handler->lpgr());
      EXPECT_EQ(content->gestureRecognizers().size(), attachedBefore);
      continue;
    }
    ASSERT_TRUE(handler->lpgr());
    EXPECT_EQ(handler->lpgr()->minimumPressDuration(), c.duration);
    EXPECT_EQ(handler->lpgr()->allowableMovement(), 200);
    EXPECT_EQ(handler->lpgr()->view(), content);
    // Only the content view carries it.
    EXPECT_EQ(content->gestureRecognizers().size(), attachedBefore + 1);
    EXPECT_TRUE(scrollView->gestureRecognizers().empty());
    EXPECT_TRUE(host.engine()->engineWebView()->gestureRecognizers().empty());
  }
  // A page view was found in every case, so the message about missing subviews must not have
  // appeared.
  EXPECT_EQ(log.count(kNoSubviews), 0u);
}

TEST_F(GestureHandlerTest, AWebViewWithoutSubviewsIsLoggedAndLeftAlone) {
  // This engine's view has to be something other than a twk::WebView: a desktop view without
  // subviews would take the recognizer itself and log nothing.
  auto handler = start({{"suppresseslongpressgesture", "true"}});
  EXPECT_TRUE(log.contains(kNoSubviews));
  // The recognizer is created before the views are searched, so it exists even though it was
  // attached to nothing.
  ASSERT_TRUE(handler->lpgr());
  EXPECT_FALSE(handler->lpgr()->view());
}

TEST_F(GestureHandlerTest, WithoutAScrollViewOrItsContentNothingIsAdded) {
  auto web = host.engine()->engineWebView();
  // With a plain view only, the search runs through all subviews and ends without a match.
  web->addSubview(std::make_shared<twk::View>());
  auto handler = start({{"suppresseslongpressgesture", "true"}});
  EXPECT_FALSE(handler->lpgr()->view());

  web->addSubview(scrollView);  // a scroll view that holds nothing yet
  handler = start({{"suppresseslongpressgesture", "true"}});
  EXPECT_FALSE(handler->lpgr()->view());
  // Neither path logs: the message is kept for a web view with no subviews at all.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(GestureHandlerTest, TheSwallowedPressDoesNothingAndOutlivesThePlugin) {
  layOutWebView();
  auto handler = start({{"suppresseslongpressgesture", "true"}});
  auto recognizer = handler->lpgr();
  recognizer->recognize();
  host.viewController()->disposePlugins();
  // Drops the test's own reference. The recognizer's callback holds the plug-in weakly, so once
  // the plug-in is gone a further press finds nothing to call and simply returns.
  handler.reset();
  recognizer->recognize();
  EXPECT_EQ(content->gestureRecognizers().size(), 1u);
}

TEST(GestureHandlerOnTheEngine, ADesktopWebViewHoldsThePageItselfAndTakesTheRecognizer) {
  twk::LogCapture log;
  auto loop = twk::HeadlessRunLoop::install();
  auto backend = twk::HeadlessWebBackend::install();
  auto host = TWKViewController::create();
  // Set before registration, which is what initializes the handler here; there is no direct call
  // to pluginInitialize.
  host->setSettings({{"suppresseslongpressgesture", "true"}, {"suppresses3dtouchgesture", "true"}});
  auto engine = std::make_shared<TWKWebViewEngine>();
  host->setWebViewEngine(engine);
  host->registerPluginWithClassName(engine, "TWKWebViewEngine");
  auto handler = std::make_shared<TWKGestureHandler>();
  handler->initWithWebViewEngine(engine);
  host->registerPluginWithPluginName(handler, "GestureHandler");

  ASSERT_TRUE(handler->lpgr());
  // The engine's view is a twk::WebView without subviews, so it carries the recognizer itself.
  EXPECT_EQ(handler->lpgr()->view(), engine->engineWebView());
  EXPECT_EQ(handler->lpgr()->minimumPressDuration(), 0.15f);
  EXPECT_FALSE(log.contains(kNoSubviews));
}

}  // namespace
