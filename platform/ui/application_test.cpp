/*
 * Drives the application through the headless backend and checks the order in which its delegate
 * and the notification observers hear of each event. Both write into one journal, so a single list
 * comparison covers the order between them as well as the order of events. Tests usually launch
 * through applicationMain, clear the journal to drop the launch entries, act, and compare. The run
 * loop is headless too, so posted work waits until a test runs it.
 */
#include "platform/ui/application.hpp"

#include "platform/foundation/notification_center.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/ui/application_main.hpp"
#include "platform/ui/application_notifications.hpp"
#include "platform/ui/window.hpp"

#include <gtest/gtest.h>

namespace {

// Writes what the delegate hears and what the observers see into one list.
struct Journal {
  std::vector<std::string> entries;
  // Holds what addObserver returned for as long as the journal exists.
  std::vector<twk::Observation> observations;

  // Each observer captures this, so a journal must stay where it was built and not be copied or
  // moved.
  Journal() {
    // The did-finish-launching notification is not observed, which is why the expected lists have
    // no entry between "launch" and what follows it.
    for (const char* name : {UIApplicationWillResignActiveNotification, UIApplicationDidEnterBackgroundNotification,
                             UIApplicationWillEnterForegroundNotification, UIApplicationDidBecomeActiveNotification,
                             UIApplicationWillTerminateNotification, UIApplicationDidReceiveMemoryWarningNotification})
      observations.push_back(twk::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this](const twk::Notification& n) { entries.push_back(n.name); }));
  }
};

// Overrides the callbacks the tests follow and leaves the memory warning to the base class, so
// that event appears in the journal only as a notification.
class JournalDelegate : public twk::ApplicationDelegate {
 public:
  explicit JournalDelegate(Journal& journal) : journal_(journal) {}
  bool didFinishLaunchingWithOptions(twk::Application&, const Json& options) override {
    journal_.entries.push_back("launch " + options.dump());
    // The window is made during launch, as a real delegate would do, so every test that goes
    // through applicationMain starts with a key window that has a root controller.
    auto window = std::make_shared<twk::Window>(twk::Rect{{0, 0}, {10, 10}});
    window->setRootViewController(std::make_shared<twk::ViewController>());
    window->makeKeyAndVisible();
    // The application keeps only weak references to windows, so the delegate holds this one for
    // the tests to use.
    this->window = window;
    return acceptsLaunch;
  }
  void applicationWillResignActive(twk::Application&) override { journal_.entries.push_back("delegate resign"); }
  void applicationDidEnterBackground(twk::Application&) override { journal_.entries.push_back("delegate background"); }
  void applicationWillEnterForeground(twk::Application&) override { journal_.entries.push_back("delegate foreground"); }
  void applicationDidBecomeActive(twk::Application&) override { journal_.entries.push_back("delegate active"); }
  void applicationWillTerminate(twk::Application&) override { journal_.entries.push_back("delegate terminate"); }
  bool openURL(twk::Application&, const twk::Url& url, const Json& options) override {
    journal_.entries.push_back("open " + url.absoluteString() + " " + options.dump());
    // Accepting a single scheme lets tests see both answers come back through handleOpenURL.
    return url.scheme() == "myapp";
  }
  std::shared_ptr<twk::Window> window;
  bool acceptsLaunch = true;

 private:
  Journal& journal_;
};

// The shared application is process-wide and holds the delegate, which refers to the journal. The
// destructor body runs before the members are destroyed, so the application is let go while the
// journal still exists. The journal is also declared before the delegate, so it is built first and
// destroyed last.
struct ApplicationTest : testing::Test {
  ~ApplicationTest() override { twk::Application::setShared(nullptr); }
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<twk::HeadlessUIBackend> backend = std::make_shared<twk::HeadlessUIBackend>();
  Journal journal;
  std::shared_ptr<JournalDelegate> delegate = std::make_shared<JournalDelegate>(journal);
};

}  // namespace

TEST_F(ApplicationTest, MainLaunchesActivatesAndTellsTheDelegateBeforeTheObservers) {
  // The headless loop returns instead of waiting for events, so the state after launch can be
  // checked right here.
  EXPECT_EQ(twk::applicationMain(backend, delegate, Json{{"k", 1}}), 0);
  auto app = twk::Application::shared();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(&twk::uiBackend(), backend.get());
  EXPECT_EQ(app->applicationState(), twk::ApplicationState::Active);
  EXPECT_EQ(app->keyWindow(), delegate->window);
  EXPECT_TRUE(delegate->window->isKeyWindow());
  // The delegate's "active" entry must come before the notification of the same event.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"launch {\"k\":1}", "delegate active",
                                                       UIApplicationDidBecomeActiveNotification}));
}

// The cases cover an accepted launch with a URL, a refused one, and a URL value that is a number.
// Only the first yields an "open" entry, but all three end with the application active.
TEST_F(ApplicationTest, AnApplicationStartedToOpenAURLIsAskedToOpenItBeforeItBecomesActive) {
  struct Case {
    bool acceptsLaunch;
    Json launchOptions;
    std::vector<std::string> expected;
  };
  const std::string active = UIApplicationDidBecomeActiveNotification;
  const Case cases[] = {
      {true,
       {{"UIApplicationLaunchOptionsURLKey", "myapp://item/7"}},
       {R"(launch {"UIApplicationLaunchOptionsURLKey":"myapp://item/7"})", "open myapp://item/7 {}", "delegate active",
        active}},
      // A delegate that refuses the launch is not asked to open anything.
      {false,
       {{"UIApplicationLaunchOptionsURLKey", "myapp://item/7"}},
       {R"(launch {"UIApplicationLaunchOptionsURLKey":"myapp://item/7"})", "delegate active", active}},
      {true,
       {{"UIApplicationLaunchOptionsURLKey", 7}},
       {R"(launch {"UIApplicationLaunchOptionsURLKey":7})", "delegate active", active}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.launchOptions.dump());
    // Each round launches a new application, which starts inactive and so can become active again;
    // the journal is shared by the rounds and has to be emptied.
    journal.entries.clear();
    delegate->acceptsLaunch = c.acceptsLaunch;
    twk::applicationMain(backend, delegate, c.launchOptions);
    EXPECT_EQ(journal.entries, c.expected);
  }
}

TEST_F(ApplicationTest, TransitionsFollowTheLifeCycleAndIgnoreWhatDoesNotFit) {
  twk::applicationMain(backend, delegate);
  auto app = twk::Application::shared();
  journal.entries.clear();
  // Trace: the first call goes from active through inactive to background and leaves four entries;
  // the second call and resignActive find the background state and add nothing. becomeActive
  // passes through the foreground for four more, and terminate adds two. The last two calls are
  // ignored, which makes ten entries.
  app->enterBackground();  // resigns first
  app->enterBackground();
  app->resignActive();
  app->becomeActive();  // comes to the foreground first
  app->terminate();
  app->terminate();
  app->becomeActive();
  EXPECT_EQ(journal.entries,
            (std::vector<std::string>{"delegate resign", UIApplicationWillResignActiveNotification,
                                      "delegate background", UIApplicationDidEnterBackgroundNotification,
                                      "delegate foreground", UIApplicationWillEnterForegroundNotification,
                                      "delegate active", UIApplicationDidBecomeActiveNotification, "delegate terminate",
                                      UIApplicationWillTerminateNotification}));
}

TEST_F(ApplicationTest, MemoryWarningsReachObserversAndRootControllers) {
  twk::applicationMain(backend, delegate);
  auto app = twk::Application::shared();
  journal.entries.clear();
  // Replaces the plain controller made at launch with one that counts its warnings.
  struct Counting : twk::ViewController {
    int warnings = 0;
    void didReceiveMemoryWarning() override { ++warnings; }
  };
  auto counting = std::make_shared<Counting>();
  delegate->window->setRootViewController(counting);
  app->receiveMemoryWarning();
  EXPECT_EQ(journal.entries, std::vector<std::string>{UIApplicationDidReceiveMemoryWarningNotification});
  EXPECT_EQ(counting->warnings, 1);
}

TEST_F(ApplicationTest, OpenURLRequestsGoToTheDelegate) {
  twk::applicationMain(backend, delegate);
  auto app = twk::Application::shared();
  journal.entries.clear();
  // Json() is null, yet the delegate must receive an empty object, hence the {} in the first
  // expected entry.
  EXPECT_TRUE(app->handleOpenURL(*twk::Url::parse("myapp://x"), Json()));
  EXPECT_FALSE(app->handleOpenURL(*twk::Url::parse("other://x"), Json{{"a", 1}}));
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"open myapp://x {}", "open other://x {\"a\":1}"}));
}

TEST_F(ApplicationTest, OpeningURLsElsewhereAnswersOnTheMainRunLoop) {
  twk::applicationMain(backend, delegate);
  auto app = twk::Application::shared();
  std::vector<bool> answers;
  app->openURL(*twk::Url::parse("https://example.org/"), [&](bool ok) { answers.push_back(ok); });
  app->openURL(*twk::Url::parse("weird://x"), [&](bool ok) { answers.push_back(ok); });
  // Still empty although both requests were made: the answers sit on the run loop until it is run.
  EXPECT_TRUE(answers.empty());
  loop->runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  // The refused address is not recorded, so the list shows just the one that was opened.
  EXPECT_EQ(backend->openedURLs, std::vector<std::string>{"https://example.org/"});
  EXPECT_TRUE(app->canOpenURL(*twk::Url::parse("mailto:a@b")));
}

TEST_F(ApplicationTest, TheWindowMaskIsTheDelegatesNarrowedByTheRootController) {
  twk::applicationMain(backend, delegate);
  auto app = twk::Application::shared();
  // Without a window there is no root controller to ask, so the delegate's default mask comes back
  // unchanged.
  EXPECT_EQ(app->supportedInterfaceOrientationsForWindow(nullptr), twk::kInterfaceOrientationMaskAll);
  // The root controller's default leaves out upside down, and intersecting that with the
  // delegate's full mask gives the controller's mask.
  EXPECT_EQ(app->supportedInterfaceOrientationsForWindow(delegate->window.get()),
            twk::kInterfaceOrientationMaskAllButUpsideDown);
  app->setApplicationIconBadgeNumber(3);
  // The number must reach the backend as well as the application's own copy.
  EXPECT_EQ(backend->badgeNumber, 3);
  EXPECT_EQ(app->applicationIconBadgeNumber(), 3);
}
