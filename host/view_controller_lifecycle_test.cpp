/*
 * Drives a controller through application, page-load and view notifications and checks what
 * reaches the test engine, the launch view, the pasteboard and the temporary folder. Most tests
 * call start(), which brings the host up and wipes the engine's records, then post a notification
 * and compare the results. Whether a test runs the loop before checking matters: it separates work
 * done inside a handler from work put off to a later turn.
 */
#include "host/view_controller.hpp"

#include "host/notifications.hpp"
#include "host/view_controller_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/ui/application_notifications.hpp"
#include "platform/ui/window.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

void post(const char* name) { twk::NotificationCenter::defaultCenter().post(name); }

struct LifecycleTest : testing::Test {
  explicit LifecycleTest(const std::string& config = "") : app("", config) {}

  // Asking for the view runs the start-up sequence, which creates the engine, so the engine can
  // only be fetched afterwards. The loop is drained and the records are cleared so that a test
  // sees only what its own events cause.
  void start() {
    host = TWKViewController::create();
    host->view();
    engine = TWKTestApplication::engineOf(*host);
    app.loop->runUntilIdle();
    engine->clearRecords();
  }

  // Declared first and so destroyed last: the host's teardown still runs inside the test
  // application.
  TWKTestApplication app;
  std::shared_ptr<TWKViewController> host;
  std::shared_ptr<TWKTestEngine> engine;
};

}  // namespace

TEST_F(LifecycleTest, ResignAndPauseAreEvaluatedBeforeTheirHandlersReturn) {
  start();
  post(UIApplicationWillResignActiveNotification);
  // The loop has not run since the post, so the script must have been evaluated inside the
  // handler.
  EXPECT_EQ(engine->evaluatedScripts(), std::vector<std::string>{"tanwick.fireDocumentEvent('resign');"});
  post(UIApplicationDidEnterBackgroundNotification);
  EXPECT_EQ(engine->evaluatedScripts(), (std::vector<std::string>{"tanwick.fireDocumentEvent('resign');",
                                                                  "tanwick.fireDocumentEvent('pause', null, true);"}));
}

TEST_F(LifecycleTest, ResumeAndActiveAreDeferredToALaterTurn) {
  start();
  post(UIApplicationWillEnterForegroundNotification);
  post(UIApplicationDidBecomeActiveNotification);
  // Both events are still queued here; once the loop runs they arrive in the order they were
  // posted.
  EXPECT_TRUE(engine->evaluations().empty());
  app.loop->runUntilIdle();
  EXPECT_EQ(engine->evaluatedScripts(),
            (std::vector<std::string>{"tanwick.fireDocumentEvent('resume');", "tanwick.fireDocumentEvent('active');"}));
  EXPECT_TRUE(engine->loadedRequests().empty());  // the page was there: nothing reloads
}

TEST_F(LifecycleTest, ABlankWebViewReloadsTheStartPageBeforeTheEventIsHandedOver) {
  start();
  // Leaves the engine at "about:blank", which the host treats as showing nothing. The records are
  // cleared next so that this load is not mistaken for the reload.
  engine->loadHTMLString("x", twk::Url::parse("about:blank"));
  engine->clearRecords();
  post(UIApplicationDidBecomeActiveNotification);
  ASSERT_EQ(engine->loadedRequests().size(), 1u);
  EXPECT_EQ(engine->loadedRequests()[0].url.absoluteString(), app.fileURL("index.html"));
  EXPECT_EQ(engine->loadedRequests()[0].timeoutInterval, 20);
  // The reload is requested inside the handler, while the event still waits for a later turn.
  EXPECT_TRUE(engine->evaluations().empty());
  app.loop->runUntilIdle();
  EXPECT_EQ(engine->evaluatedScripts(), std::vector<std::string>{"tanwick.fireDocumentEvent('active');"});
}

TEST_F(LifecycleTest, EmptyURLs) {
  EXPECT_TRUE(TWKViewController::isUrlEmpty(std::nullopt));
  EXPECT_TRUE(TWKViewController::isUrlEmpty(twk::Url::parse("about:blank")));
  // The comparison is with the exact text "about:blank", so a fragment is enough to count as a
  // page.
  EXPECT_FALSE(TWKViewController::isUrlEmpty(twk::Url::parse("about:blank#x")));
  EXPECT_FALSE(TWKViewController::isUrlEmpty(twk::Url::parse("file:///index.html")));
}

TEST_F(LifecycleTest, TheForegroundWritesThePasteboardTextBackOnOldSystemsOnly) {
  start();
  auto& board = app.backend->pasteboard;
  board.setString("copied");
  app.backend->device.systemVersion = "10.3";
  post(UIApplicationWillEnterForegroundNotification);
  // The copy is one change and the write-back the second.
  EXPECT_EQ(board.changeCount(), 2);
  EXPECT_EQ(board.valueForPasteboardType("public.text"), "copied");

  // The write-back applies below 11.0 only, so at exactly 11.0 the count stays at 2.
  app.backend->device.systemVersion = "11.0";
  post(UIApplicationWillEnterForegroundNotification);
  EXPECT_EQ(board.changeCount(), 2);
}

TEST_F(LifecycleTest, TerminationEmptiesTheTemporaryFolder) {
  start();
  const std::string tmp = twk::Container::current()->temporaryDirectory();
  app.dir.write("data/tmp/capture.jpg", "x");
  app.dir.write("data/tmp/clips/a.m4a", "y");
  app.dir.write("data/Documents/kept.txt", "z");
  post(UIApplicationWillTerminateNotification);
  // Files and nested folders go, but the temporary folder itself stays, and so does its neighbour
  // Documents.
  EXPECT_TRUE(std::filesystem::is_directory(tmp));
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  EXPECT_TRUE(std::filesystem::exists(app.dir.pathOf("data/Documents/kept.txt")));
}

TEST_F(LifecycleTest, ThePageLoadShowsTheWebViewAndFadesTheLaunchViewOut) {
  start();
  auto webView = host->webView();
  auto launchView = host->launchView();
  ASSERT_TRUE(webView->isHidden());
  twk::NotificationCenter::defaultCenter().post(TWKPageDidLoadNotification, webView.get());
  EXPECT_FALSE(webView->isHidden());
  app.loop->runUntilIdle();
  // The alpha takes its final value as soon as the fade starts; the presentation alpha is what
  // shows on screen and gets there after the 0.25 s.
  EXPECT_EQ(launchView->alpha(), 0);
  EXPECT_DOUBLE_EQ(launchView->animation(twk::ViewProperty::Alpha)->duration, 0.25);
  app.loop->advance(0.25);
  EXPECT_EQ(launchView->presentationAlpha(), 0);
  // The faded view stays in the tree, which lets showLaunchScreen(true) bring it back.
  EXPECT_EQ(launchView->superview(), host->view());

  host->showLaunchScreen(true);
  app.loop->runUntilIdle();
  EXPECT_EQ(launchView->alpha(), 1);
}

struct DelayedSplash : LifecycleTest {
  DelayedSplash()
      : LifecycleTest(configWith(R"(<preference name="SplashScreenDelay" value="3000"/>
                                    <preference name="FadeSplashScreenDuration" value="500"/>)")) {}
};

// The fade ends at the configured delay: 3000 ms less 500 ms starts it at 2.5 s. Nothing has
// changed at 2.49 s, the view is half transparent at 2.75 s and gone at 3 s.
TEST_F(DelayedSplash, TheFadeStartsAfterTheDelayLessTheFade) {
  start();
  auto launchView = host->launchView();
  twk::NotificationCenter::defaultCenter().post(TWKPageDidLoadNotification, host->webView().get());
  app.loop->advance(2.49);
  EXPECT_EQ(launchView->alpha(), 1);
  app.loop->advance(0.01);
  EXPECT_EQ(launchView->alpha(), 0);
  EXPECT_DOUBLE_EQ(launchView->presentationAlpha(), 1);
  app.loop->advance(0.25);
  EXPECT_DOUBLE_EQ(launchView->presentationAlpha(), 0.5);
  app.loop->advance(0.25);
  EXPECT_EQ(launchView->presentationAlpha(), 0);
}

struct NoAutoHide : LifecycleTest {
  NoAutoHide() : LifecycleTest(configWith(R"(<preference name="AutoHideSplashScreen" value="false"/>)")) {}
};

// The preference holds back only the fade; the page load still unhides the web view.
TEST_F(NoAutoHide, TheLaunchViewStaysOpaqueWhileTheWebViewShowsBehindIt) {
  start();
  twk::NotificationCenter::defaultCenter().post(TWKPageDidLoadNotification, host->webView().get());
  app.loop->advance(10);
  EXPECT_FALSE(host->webView()->isHidden());
  EXPECT_EQ(host->launchView()->alpha(), 1);
  EXPECT_EQ(host->launchView()->presentationAlpha(), 1);
}

TEST_F(LifecycleTest, ViewEventsReachThePlugInsAsNotifications) {
  std::vector<std::string> seen;
  std::optional<twk::Size> transitionSize;
  // Declared after the variables its callbacks write to, so the observations end before those
  // variables do.
  std::vector<twk::Observation> observations;
  for (const char* name :
       {TWKViewWillAppearNotification, TWKViewDidAppearNotification, TWKViewWillDisappearNotification,
        TWKViewDidDisappearNotification, TWKViewWillLayoutSubviewsNotification, TWKViewDidLayoutSubviewsNotification,
        TWKViewWillTransitionToSizeNotification})
    observations.push_back(
        twk::NotificationCenter::defaultCenter().addObserver(name, nullptr, [&](const twk::Notification& n) {
          seen.push_back(n.name);
          // The pointer form of the cast gives null for events without a size, so only the
          // transition sets the variable.
          if (auto* size = std::any_cast<twk::Size>(&n.object)) transitionSize = *size;
        }));

  // Created after the observers are in place, so the events of the first appearance are recorded
  // too.
  host = TWKViewController::create();
  auto window = std::make_shared<twk::Window>(twk::Rect{{0, 0}, {320, 480}});
  window->setRootViewController(host);
  window->makeKeyAndVisible();
  app.loop->runUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{TWKViewWillLayoutSubviewsNotification, TWKViewDidLayoutSubviewsNotification,
                                            TWKViewWillAppearNotification, TWKViewDidAppearNotification}));
  seen.clear();
  window->transitionToSize({480, 320});
  window->close();
  // Transition and close deliver their events directly, with no turn of the loop: the size comes
  // first, then the layout it causes, then the disappearance.
  EXPECT_EQ(seen, (std::vector<std::string>{TWKViewWillTransitionToSizeNotification,
                                            TWKViewWillLayoutSubviewsNotification, TWKViewDidLayoutSubviewsNotification,
                                            TWKViewWillDisappearNotification, TWKViewDidDisappearNotification}));
  EXPECT_EQ(transitionSize, (twk::Size{480, 320}));
  EXPECT_EQ(host->webView()->frame().size, (twk::Size{480, 320}));
}

TEST(HostURLScheme, TheFirstDeclaredSchemeOrNone) {
  {
    // The inner block ends this application before the second one, which declares no scheme, is
    // set up.
    TWKTestApplication app(
        "<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key>"
        "<array><string>myapp</string></array></dict></array>\n");
    EXPECT_EQ(TWKViewController::create()->appURLScheme(), "myapp");
  }
  TWKTestApplication app;
  EXPECT_FALSE(TWKViewController::create()->appURLScheme());
}
