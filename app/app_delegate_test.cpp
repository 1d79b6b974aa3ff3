/*
 * Runs the delegates through a real launch against a test backend and checks what comes out: the
 * window and its root, the posted notifications, the orientation masks and the height passed to
 * the page transitions. Notifications are recorded by observers on the shared default centre,
 * which append to journals in order of arrival. Expected journals are compared whole, so a
 * missing, extra or misplaced post fails the test.
 */
#include "app/app_delegate.hpp"

#include "app/main_view_controller.hpp"
#include "host/notifications.hpp"
#include "host/view_controller_testing.hpp"
#include "platform/ui/application_main.hpp"
#include "platform/ui/application_notifications.hpp"
#include "plugins/transitions/native_page_transitions.hpp"

#include <gtest/gtest.h>

namespace {

// Both open-URL notifications, in the order they arrive.
struct OpenURLJournal {
  std::vector<std::string> urls;
  std::vector<Json> dictionaries;
  // One word per arrival of either kind; the two lists above cannot show how the kinds interleave.
  std::vector<std::string> order;
  std::vector<twk::Observation> observations;

  // Both callbacks capture this, so a journal must stay where it was constructed and not be copied
  // or moved while it observes.
  OpenURLJournal() {
    auto& center = twk::NotificationCenter::defaultCenter();
    observations.push_back(
        center.addObserver(TWKPluginHandleOpenURLNotification, nullptr, [this](const twk::Notification& n) {
          // The cast throws if the notification carries anything but a Url, so it checks the
          // payload's type as well.
          urls.push_back(std::any_cast<twk::Url>(n.object).absoluteString());
          order.push_back("url");
        }));
    observations.push_back(center.addObserver(TWKPluginHandleOpenURLWithAppSourceAndAnnotationNotification, nullptr,
                                              [this](const twk::Notification& n) {
                                                dictionaries.push_back(std::any_cast<Json>(n.object));
                                                order.push_back("dictionary");
                                              }));
  }
};

}  // namespace

TEST(AppDelegate, LaunchGivesAWindowWithAMainViewControllerAsRoot) {
  TWKTestApplication app;
  auto delegate = std::make_shared<AppDelegate>();
  // The launch returns here with its exit status, so the window can be inspected afterwards.
  EXPECT_EQ(twk::applicationMain(app.backend, delegate), 0);
  EXPECT_TRUE(app.backend->launched);
  ASSERT_NE(delegate->window(), nullptr);
  EXPECT_TRUE(delegate->window()->isKeyWindow());
  EXPECT_EQ(delegate->window()->frame(), app.backend->screen.bounds);
  auto root = std::dynamic_pointer_cast<MainViewController>(delegate->window()->rootViewController());
  ASSERT_NE(root, nullptr);
  // The window's root and the delegate's controller must be one object, not two of the same class.
  EXPECT_EQ(root, std::dynamic_pointer_cast<MainViewController>(delegate->viewController()));
  EXPECT_TRUE(root->isViewLoaded());
  EXPECT_TRUE(root->isAppearing());
}

// With no controller chosen beforehand, the base launch falls back to creating a
// TWKViewController. The second cast must fail, which shows that MainViewController comes from
// AppDelegate alone.
TEST(AppDelegate, TheHostsDelegateAloneGivesAPlainHost) {
  TWKTestApplication app;
  auto delegate = std::make_shared<TWKAppDelegate>();
  twk::applicationMain(app.backend, delegate);
  auto root = delegate->window()->rootViewController();
  ASSERT_NE(std::dynamic_pointer_cast<TWKViewController>(root), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<MainViewController>(root), nullptr);
}

TEST(AppDelegate, OpenURLPostsBothNotificationsInOrder) {
  TWKTestApplication app;
  twk::applicationMain(app.backend, std::make_shared<AppDelegate>());
  auto application = twk::Application::shared();
  // Created after the launch, so it records only what the calls below post.
  OpenURLJournal journal;

  EXPECT_TRUE(application->handleOpenURL(*twk::Url::parse("myapp://open?id=1"), Json::object()));
  // Both known options must appear under their short names in the dictionary, while OtherKey must
  // not be carried over.
  EXPECT_TRUE(application->handleOpenURL(
      *twk::Url::parse("myapp://two"), Json{{twk::UIApplicationOpenURLOptionsSourceApplicationKey, "org.example.mail"},
                                            {twk::UIApplicationOpenURLOptionsAnnotationKey, {{"k", 1}}},
                                            {"OtherKey", "ignored"}}));
  // An empty URL is refused before anything is posted, so the journal below still holds two pairs
  // for three calls.
  EXPECT_FALSE(application->handleOpenURL(twk::Url(), Json::object()));

  EXPECT_EQ(journal.order, (std::vector<std::string>{"url", "dictionary", "url", "dictionary"}));
  EXPECT_EQ(journal.urls, (std::vector<std::string>{"myapp://open?id=1", "myapp://two"}));
  // No options were passed, so the optional keys are absent rather than null.
  EXPECT_EQ(journal.dictionaries[0], (Json{{"url", "myapp://open?id=1"}}));
  EXPECT_EQ(journal.dictionaries[1],
            (Json{{"url", "myapp://two"}, {"sourceApplication", "org.example.mail"}, {"annotation", {{"k", 1}}}}));
}

TEST(AppDelegate, SupportsAllOrientationsWhateverTheConfiguration) {
  // The configuration allows portrait only, to tell the delegate's answer apart from the narrowed
  // one.
  TWKTestApplication app(
      "<key>UISupportedInterfaceOrientations</key><array>"
      "<string>UIInterfaceOrientationPortrait</string></array>\n");
  auto delegate = std::make_shared<AppDelegate>();
  twk::applicationMain(app.backend, delegate);
  auto application = twk::Application::shared();
  // 30 is 2 + 4 + 8 + 16, one bit for each of the four orientations. The host's list leaves just
  // the 2 for portrait in the check below.
  EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(*application, delegate->window().get()), 30u);
  // The window's answer is the delegate's narrowed by the host's own list.
  EXPECT_EQ(application->supportedInterfaceOrientationsForWindow(delegate->window().get()), 2u);
}

TEST(AppDelegate, ThePageTransitionsHearTheStatusBarsHeightWheneverItsFrameChanges) {
  TWKTestApplication app("", configWith("<feature name='NativePageTransitions'><param name='ios-package' "
                                        "value='NativePageTransitions' /></feature>"));
  // The class has to be in the table before the host is asked for the plug-in by name, and the
  // feature entry above maps that name to it.
  TWKPluginClassTable::shared().add<NativePageTransitions>("NativePageTransitions");
  auto delegate = std::make_shared<AppDelegate>();
  twk::applicationMain(app.backend, delegate);
  auto transitions = std::dynamic_pointer_cast<NativePageTransitions>(
      delegate->viewController()->getCommandInstance("NativePageTransitions"));
  // Checks the lookup first, since the delegate silently ignores frame changes when the plug-in is
  // not there.
  ASSERT_NE(transitions, nullptr);

  // Hiding the bar changes its frame to height 0, and showing it again restores 24. Each change
  // has to reach the plug-in through the delegate's observer before the next line reads it.
  app.backend->statusBar().setHidden(true);
  EXPECT_EQ(transitions->webViewPushedDownPixels(), 0);
  app.backend->statusBar().setHidden(false);
  EXPECT_EQ(transitions->webViewPushedDownPixels(), 24);
  // The table is shared by the whole process, so the entry is taken out again for the tests that
  // follow.
  TWKPluginClassTable::shared().remove("NativePageTransitions");
}

namespace {

// The application's own delegate: notes what it handles and what was posted before.
class NotingAppDelegate : public AppDelegate {
 public:
  // Borrowed from the test and used without a null check, so it must be set before a legacy
  // callback arrives and must outlive the delegate's use.
  std::vector<std::string>* journal = nullptr;

 protected:
  void handleRegisteredUserNotificationSettings(twk::Application&, const Json& settings) override {
    journal->push_back("own settings " + settings.dump());
  }
  void handleLocalNotification(twk::Application&, const Json& notification) override {
    journal->push_back("own local " + notification.dump());
  }
};

}  // namespace

// The legacy notification callbacks are posted for the plug-ins first, then handled by the
// delegate; one that handles nothing still posts. Launching is posted with its options.
TEST(AppDelegate, LegacyNotificationCallbacksArePostedBeforeTheDelegatesOwnHandling) {
  TWKTestApplication app;
  std::vector<std::string> journal;
  auto& center = twk::NotificationCenter::defaultCenter();
  std::vector<twk::Observation> observations;
  // Observers are added before the launch so that the launch notification is recorded too.
  for (const char* name : {TWKLocalNotification, UIApplicationRegisterUserNotificationSettings,
                           UIApplicationDidFinishLaunchingNotification}) {
    // The name is captured by value because it changes with each turn of the loop; the journal is
    // captured by reference, so all three observers write to the same list.
    observations.push_back(center.addObserver(name, nullptr, [&journal, name](const twk::Notification& n) {
      journal.push_back(std::string("posted ") + name + " " + std::any_cast<Json>(n.object).dump());
    }));
  }
  auto delegate = std::make_shared<NotingAppDelegate>();
  delegate->journal = &journal;
  // The options given here come back as the payload of the launch notification, the first entry
  // expected below.
  twk::applicationMain(app.backend, delegate, Json{{"k", 1}});
  auto application = twk::Application::shared();
  application->registerUserNotificationSettings(Json{{"types", 7}});
  application->receiveLocalNotification(Json{{"id", 3}});

  // This delegate was never launched and has no window, yet it still posts. Its own handling is
  // the empty default, so id 4 leaves a "posted" line with no "own local" line after it.
  TWKAppDelegate plain;
  plain.didReceiveLocalNotification(*application, Json{{"id", 4}});
  EXPECT_EQ(journal, (std::vector<std::string>{
                         R"(posted UIApplicationDidFinishLaunchingNotification {"k":1})",
                         R"(posted UIApplicationRegisterUserNotificationSettings {"types":7})",
                         R"(own settings {"types":7})",
                         R"(posted TWKLocalNotification {"id":3})",
                         R"(own local {"id":3})",
                         R"(posted TWKLocalNotification {"id":4})",
                     }));
}
