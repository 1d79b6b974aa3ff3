#include "app/tanwick_main.hpp"

#include "app/app_delegate.hpp"
#include "app/main_view_controller.hpp"
#include "host/notifications.hpp"
#include "host/view_controller_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/permission_store.hpp"
#include "platform/foundation/scope_exit.hpp"
#include "platform/foundation/scoped_environment_testing.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/headless/headless_notification_display.hpp"
#include "platform/notifications/user_notification_center.hpp"
#include "plugins/file/file_directories.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using twk::testing::ScopedEnvironment;

namespace {

// Takes the arguments by value, since it puts the program's name in front. That insertion has to
// come before the pointers are collected: it moves the strings, and a pointer taken earlier could
// dangle. The pointers stay valid for the whole call because `arguments` lives until it returns.
int run(std::vector<std::string> arguments, const std::shared_ptr<twk::UIBackend>& backend) {
  arguments.insert(arguments.begin(), "tanwick");
  std::vector<const char*> argv;
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  return tanwickMain(static_cast<int>(argv.size()), argv.data(), backend);
}

// The view controller of the application started last, or null when the application's delegate is
// not an AppDelegate.
std::shared_ptr<TWKViewController> runningHost() {
  auto delegate = std::dynamic_pointer_cast<AppDelegate>(twk::Application::shared()->delegate());
  return delegate ? delegate->viewController() : nullptr;
}

// Makes timer lines comparable: a line that starts with "[TWKTimer][" and ends in "ms" keeps its
// text up to the first "] " and loses the measured figure. "[TWKTimer][console] 0.42ms" becomes
// "[TWKTimer][console] <elapsed>ms"; other lines pass unchanged and the order is kept.
std::vector<std::string> withoutTimes(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    const bool timing = line.rfind("[TWKTimer][", 0) == 0 && line.size() > 2 && line.substr(line.size() - 2) == "ms";
    out.push_back(timing ? line.substr(0, line.find("] ") + 2) + "<elapsed>ms" : line);
  }
  return out;
}

}  // namespace

// The Console feature is marked onload, so its plug-in is made during the start and not at its
// first command. That is why the log has a timer line for it and why the host already holds the
// TWKLogger object.
TEST(TanwickMain, RunsTheBundleFromTheEntryToTheFirstLoadOfTheStartPage) {
  TWKTestApplication app("", configWith(R"(
      <content src="index.html"/>
      <feature name="Console"><param name="ios-package" value="TWKLogger"/><param name="onload" value="true"/></feature>)"));
  twk::LogCapture capture;
  EXPECT_EQ(run({"run", app.bundlePath(), "--data-dir", app.dir.pathOf("home")}, app.backend), 0);

  // Compares the whole log, so an additional line, a missing one or another order fails the test
  // too.
  EXPECT_EQ(withoutTimes(capture.lines()),
            (std::vector<std::string>{"Ostran Tanwick native platform version 6.1.1 is starting.",
                                      "Multi-tasking -> Device: YES, App: YES", "[TWKTimer][console] <elapsed>ms",
                                      "[TWKTimer][TotalPluginStartup] <elapsed>ms"}));
  auto host = runningHost();
  // The fatal ASSERT forms end the test here, because the lines below dereference the host and the
  // engine and index the first request.
  ASSERT_NE(std::dynamic_pointer_cast<MainViewController>(host), nullptr);
  auto engine = TWKTestApplication::engineOf(*host);
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->loadedRequests().size(), 1u);
  EXPECT_EQ(engine->loadedRequests()[0].url.absoluteString(), app.fileURL("index.html"));
  EXPECT_NE(host->pluginObjects().count("TWKLogger"), 0u);

  EXPECT_EQ(twk::Bundle::mainBundle()->bundlePath(), app.bundlePath());
  EXPECT_EQ(twk::Container::current()->homeDirectory(), app.dir.pathOf("home"));
  // The file service stands on the same container and bundle.
  EXPECT_EQ(TWKFileDirectories::current().documents,
            std::filesystem::canonical(app.dir.pathOf("home/Documents")).string());
  // The expected paths are resolved with canonical, so the file service has to report its
  // directories with symbolic links resolved. As canonical throws for a path that does not exist,
  // home/Documents must also have been created by the start.
  EXPECT_EQ(TWKFileDirectories::current().bundle, std::filesystem::canonical(app.bundlePath()).string());
  EXPECT_TRUE(std::filesystem::is_directory(app.dir.pathOf("home/Library/Caches")));
  EXPECT_EQ(twk::Application::shared()->applicationState(), twk::ApplicationState::Active);
}

TEST(TanwickMain, AnOpenURLArrivesAfterTheLaunch) {
  TWKTestApplication app;
  std::vector<std::string> opened;
  // The observer is registered before run because the URL is posted during it; one added
  // afterwards would miss it. The check inside the callback is the point of the test: when the URL
  // arrives, the view controller must already exist.
  auto observation = twk::NotificationCenter::defaultCenter().addObserver(
      TWKPluginHandleOpenURLNotification, nullptr, [&](const twk::Notification& n) {
        // The cast throws unless the notification carries exactly a twk::Url, so the type of the
        // object is tested along with its text.
        opened.push_back(std::any_cast<twk::Url>(n.object).absoluteString());
        EXPECT_NE(runningHost(), nullptr);
      });
  run({"run", app.bundlePath(), "--data-dir", app.dir.pathOf("home"), "--open", "myapp://item/7"}, app.backend);
  EXPECT_EQ(opened, std::vector<std::string>{"myapp://item/7"});
}

TEST(TanwickMain, TheDefaultContainerIsNamedAfterTheBundleIdentifier) {
  TWKTestApplication app;
  // Points the default data folder into the test's own directory, so that a run without --data-dir
  // does not write to the data of the person running the tests.
  ScopedEnvironment xdg("XDG_DATA_HOME", app.dir.pathOf("xdg"));
  run({"run", app.bundlePath()}, app.backend);
  EXPECT_EQ(twk::Container::current()->homeDirectory(), app.dir.pathOf("xdg/tanwick/org.example.test"));
  EXPECT_TRUE(std::filesystem::is_directory(app.dir.pathOf("xdg/tanwick/org.example.test/tmp")));
}

// The two runs differ in where the defaults stand relative to the container. With --data-dir the
// container is `home` itself, while the store goes below home/tanwick/org.example.test. Without
// it, the container is xdg/tanwick/org.example.test and the store lies inside.
TEST(TanwickMain, UserDefaultsLiveWithTheApplicationsData) {
  TWKTestApplication app;
  ScopedEnvironment xdg("XDG_DATA_HOME", app.dir.pathOf("xdg"));
  run({"run", app.bundlePath(), "--data-dir", app.dir.pathOf("home")}, app.backend);
  EXPECT_EQ(twk::UserDefaults::applicationIdentifier(), "org.example.test");
  EXPECT_EQ(twk::UserDefaults::dataRoot(), app.dir.pathOf("home"));
  ASSERT_TRUE(twk::UserDefaults::standardUserDefaults()->setObject("kept", "key"));
  EXPECT_TRUE(std::filesystem::exists(
      app.dir.pathOf("home/tanwick/org.example.test/Library/Preferences/org.example.test.sqlite")));

  // Without a data folder, the standard store is inside the default container.
  run({"run", app.bundlePath()}, app.backend);
  EXPECT_EQ(twk::UserDefaults::dataRoot(), app.dir.pathOf("xdg"));
  // The value saved by the first run must not show up here: the standard store has to follow the
  // new data root instead of staying open on the old file.
  EXPECT_FALSE(twk::UserDefaults::standardUserDefaults()->objectForKey("key"));
  ASSERT_TRUE(twk::UserDefaults::standardUserDefaults()->setObject("kept", "key"));
  EXPECT_TRUE(std::filesystem::exists(
      app.dir.pathOf("xdg/tanwick/org.example.test/Library/Preferences/org.example.test.sqlite")));
  // The standard store is shared by the process and now has its file in this test's directory, so
  // it is dropped before another test can get it.
  twk::UserDefaults::resetStandardUserDefaults();
}

TEST(TanwickMain, ThePersonsAnswersAreKeptBesideTheDataFolderAndNotInIt) {
  TWKTestApplication app;
  ScopedEnvironment xdg("XDG_DATA_HOME", app.dir.pathOf("xdg"));
  ScopedEnvironment state("XDG_STATE_HOME", app.dir.pathOf("state"));
  run({"run", app.bundlePath(), "--data-dir", app.dir.pathOf("one")}, app.backend);
  ASSERT_TRUE(twk::PermissionStore::current()->remember(twk::PermissionStore::kCamera, true));
  EXPECT_TRUE(std::filesystem::exists(app.dir.pathOf("one.permissions/permissions.sqlite")));

  // Another data folder has answers of its own.
  run({"run", app.bundlePath(), "--data-dir", app.dir.pathOf("two")}, app.backend);
  EXPECT_EQ(twk::PermissionStore::current()->answer(twk::PermissionStore::kCamera), std::nullopt);
  run({"run", app.bundlePath(), "--data-dir", app.dir.pathOf("one")}, app.backend);
  EXPECT_EQ(twk::PermissionStore::current()->answer(twk::PermissionStore::kCamera), std::optional(true));

  // The default container's are in the state folder.
  run({"run", app.bundlePath()}, app.backend);
  ASSERT_TRUE(twk::PermissionStore::current()->remember(twk::PermissionStore::kMicrophone, false));
  EXPECT_TRUE(std::filesystem::exists(app.dir.pathOf("state/tanwick/org.example.test/permissions.sqlite")));
  twk::PermissionStore::setCurrent(nullptr);
}

TEST(TanwickMain, ABundleWithoutInfoPlistOrConfigurationStillStartsWithTheDefaults) {
  TWKTestApplication app;
  std::filesystem::remove(app.dir.pathOf("App/Info.plist"));
  ScopedEnvironment xdg("XDG_DATA_HOME", app.dir.pathOf("xdg"));
  twk::LogCapture capture;
  EXPECT_EQ(run({"run", app.bundlePath()}, app.backend), 0);
  EXPECT_TRUE(capture.contains("The application bundle " + app.bundlePath() +
                               " has no Info.plist; it runs with an empty information dictionary."));
  EXPECT_TRUE(capture.contains("Failed to initialize XML parser."));
  // With no Info.plist there is no bundle identifier, and the container is named after the
  // bundle's folder, App.
  EXPECT_EQ(twk::Container::current()->homeDirectory(), app.dir.pathOf("xdg/tanwick/App"));
  auto host = runningHost();
  EXPECT_EQ(host->supportedOrientations(), std::vector<int>{1});
  EXPECT_EQ(TWKTestApplication::engineOf(*host)->loadedRequests().at(0).url.absoluteString(),
            app.fileURL("index.html"));
}

TEST(TanwickMain, MalformedFilesAndUnknownPreferenceValuesFallBackToDefaults) {
  TWKTestApplication app("", configWith(R"(<preference name="AutoHideSplashScreen" value="maybe"/>
      <preference name="SplashScreenDelay" value="soon"/><preference name="FadeSplashScreenDuration" value="-5"/>
      <content src="index.html"/><unclosed>)"));
  // The key has no value, so the property list is malformed although its tags are balanced.
  app.dir.write("App/Info.plist", "<plist><dict><key>CFBundleIdentifier</key></plist>");
  app.dir.write("App/Colors/BackgroundColor.json", "{\"red\": \"#F00\"}");
  twk::LogCapture capture;
  EXPECT_EQ(run({"run", app.bundlePath(), "--data-dir", app.dir.pathOf("home")}, app.backend), 0);
  // Finding the text at position 0 makes this a test of the line's beginning; what follows the
  // colon is the parser's own detail and is left open. The index also requires this complaint to
  // be the first line logged.
  EXPECT_EQ(capture.lines().at(0).rfind("Bundle " + app.bundlePath() + " has a malformed Info.plist: ", 0), 0u);
  EXPECT_TRUE(capture.contains("The colour file " + app.dir.pathOf("App/Colors/BackgroundColor.json") +
                               " is malformed and was ignored."));
  auto host = runningHost();
  EXPECT_EQ(host->launchView()->backgroundColor(), twk::Color::white());

  // The page loads; the launch view fades out at once over the shortest fade.
  twk::NotificationCenter::defaultCenter().post(TWKPageDidLoadNotification, host->webView().get());
  app.loop->runUntilIdle();
  EXPECT_EQ(host->launchView()->alpha(), 0);
  EXPECT_DOUBLE_EQ(host->launchView()->animation(twk::ViewProperty::Alpha)->duration, 0.25);
}

TEST(TanwickMain, WrongCommandLinesAndMissingBundlesEndWithAStatus) {
  twk::TemporaryDirectory dir;
  auto backend = std::make_shared<twk::HeadlessUIBackend>();
  twk::LogCapture capture;
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"run"},
                                             {"open", "x"},
                                             {"run", "x", "--data-dir"},
                                             {"run", "x", "--bogus", "1"},
                                             // One URL to open, and only as the last word.
                                             {"run", "x", "myapp://a", "--data-dir", "d"},
                                             {"run", "x", "--open", "myapp://a", "myapp://b"},
                                             // An action or a text belongs to a notification.
                                             {"run", "x", "--notification-action", "later"},
                                             {"run", "x", "--notification-text", "hi"}})
    EXPECT_EQ(run(arguments, backend), 2);
  EXPECT_EQ(capture.count("usage: tanwick run DIR [--data-dir D] [--open URL] [--notification ID "
                          "[--notification-action A] [--notification-text T]] [URL]"),
            9u);
  EXPECT_EQ(run({"run", dir.pathOf("nowhere")}, backend), 1);
  EXPECT_TRUE(capture.contains("The application bundle " + dir.pathOf("nowhere") + " is not a folder."));
  EXPECT_FALSE(backend->launched);
}

TEST(TanwickMain, ParsesTheOptionsInAnyOrder) {
  std::string error;
  auto options = parseTanwickArguments({"run", "/apps/demo", "--open", "myapp://x", "--data-dir", "/data"}, error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->bundleDirectory, "/apps/demo");
  EXPECT_EQ(options->dataDirectory, "/data");
  EXPECT_EQ(options->openURL, "myapp://x");
  options = parseTanwickArguments({"run", "/apps/demo", "--notification-text", "on my way", "--notification", "5",
                                   "--notification-action", "reply"},
                                  error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->notification, "5");
  EXPECT_EQ(options->notificationAction, "reply");
  EXPECT_EQ(options->notificationText, "on my way");
  // As a launcher entry starts it, with the URL it was given or none.
  options = parseTanwickArguments({"run", "/apps/demo", "--data-dir", "/data", "myapp://x?a=b c"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->openURL, "myapp://x?a=b c");
  EXPECT_EQ(options->dataDirectory, "/data");
  options = parseTanwickArguments({"run", "/apps/demo"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_FALSE(options->openURL);
}

namespace {

// Writes each response as "identifier action text", with "-" for an absent text, so one string
// comparison covers all three. The completion function is not called.
class ResponseRecorder : public twk::UserNotificationCenterDelegate {
 public:
  void willPresentNotification(const twk::NotificationRequest&, std::function<void(unsigned)>) override {}
  void didReceiveNotificationResponse(const twk::NotificationResponse& response, std::function<void()>) override {
    responses.push_back(response.request.identifier + " " + response.actionIdentifier + " " +
                        response.userText.value_or("-"));
  }
  std::vector<std::string> responses;
};

}  // namespace

// Started by a click on a notification delivered while it was closed: the centre keeps
// the answer for whoever listens first; an answer for something not delivered is logged.
TEST(TanwickMain, TheAnswerThatStartedTheApplicationWaitsInTheNotificationCentre) {
  TWKTestApplication app;
  twk::setNotificationDisplay(std::make_shared<twk::HeadlessNotificationDisplay>());
  // Declared after `app`, so it runs before `app` is destroyed, also when an ASSERT leaves the
  // test early. It takes the centre away first and then the display.
  twk::ScopeExit noDisplay([] {
    twk::UserNotificationCenter::setCurrentNotificationCenter(nullptr);
    twk::setNotificationDisplay(nullptr);
  });
  {
    // Puts notification 5 in the store as an earlier run would have left it. The path must match
    // the one that a start with --data-dir home uses. The block ends this store's life before run
    // opens the same file.
    twk::NotificationStore store(app.dir.pathOf("home/Library/Notifications/notifications.db"));
    twk::NotificationRequest request;
    request.identifier = "5";
    ASSERT_TRUE(store.putDelivered({std::chrono::system_clock::now(), request}));
  }
  EXPECT_EQ(run({"run", app.bundlePath(), "--data-dir", app.dir.pathOf("home"), "--notification", "5",
                 "--notification-action", "reply", "--notification-text", "on my way"},
                app.backend),
            0);
  auto recorder = std::make_shared<ResponseRecorder>();
  // No delegate was listening during the run. Setting one now must hand over the kept answer at
  // once, as the next line checks it without turning the loop.
  twk::UserNotificationCenter::currentNotificationCenter()->setDelegate(recorder);
  EXPECT_EQ(recorder->responses, std::vector<std::string>{"5 reply on my way"});

  twk::LogCapture capture;
  // Notification 6 was never put in the store. The application still starts and ends with 0; the
  // unmatched answer only leaves a log line.
  EXPECT_EQ(run({"run", app.bundlePath(), "--data-dir", app.dir.pathOf("home"), "--notification", "6"}, app.backend),
            0);
  EXPECT_TRUE(capture.contains("Notifications: an answer came for 6, which is not delivered"));
}
