/*
 * Runs a host's start-up against a temporary application bundle and checks what it loads, logs and
 * shows. A test sets up its fixture first, then any extra plug-in or engine classes, and then
 * creates the host, because the constructor reads the bundle and loading the view reads config.xml
 * and builds the engine. The results are read back from the recording engine, the log capture and
 * the host's own maps. The class table and the plug-in counters are shared by the whole process,
 * so tests that change them remove their classes at the end and reset a counter before using it.
 */
#include "host/view_controller.hpp"

#include "host/view_controller_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/ui/application_notifications.hpp"
#include "platform/ui/window.hpp"

#include <gtest/gtest.h>

namespace {

// The host creates this plug-in itself from the class table, so a test has no instance to ask;
// static counters record the calls instead. They keep their values from one test to the next.
class StartupPlugin : public TWKPlugin {
 public:
  StartupPlugin() : TWKPlugin("StartupPlugin") {}
  void pluginInitialize() override { ++initialized; }
  void dispose() override {
    TWKPlugin::dispose();
    ++disposed;
  }
  static inline int initialized = 0;
  static inline int disposed = 0;
};

// Another engine class, to be chosen by preference.
class OtherEngine : public TWKTestEngine {
 public:
  OtherEngine() : TWKTestEngine("OtherEngine") {}
};

// Covers requests only: a page given as an HTML string is recorded separately, in
// loadedHTMLStrings().
std::vector<std::string> loadedURLs(const TWKRecordingEngine& engine) {
  std::vector<std::string> urls;
  for (const auto& request : engine.loadedRequests()) urls.push_back(request.url.absoluteString());
  return urls;
}

// Searching backwards from position 0 can match only at the start of the line, so a prefix further
// in is not counted. The tests can thus count lines without fixing the text that follows.
std::vector<std::string> linesStartingWith(const twk::LogCapture& capture, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& line : capture.lines())
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

// Loads a host's view the way the window does, and returns the host.
std::shared_ptr<TWKViewController> startHost(const std::function<void(TWKViewController&)>& beforeLoad = {}) {
  auto host = TWKViewController::create();
  // Runs between construction and the view's load, the last moment at which a web folder or start
  // page set by the caller still wins over config.xml.
  if (beforeLoad) beforeLoad(*host);
  // Called for its effect: the first access loads the view and runs viewDidLoad, so the whole
  // start-up is finished when this returns.
  host->view();
  return host;
}

}  // namespace

TEST(HostConstruction, WritesTheStartupLinesAndObservesOnce) {
  TWKTestApplication app(
      "<key>UIApplicationExitsOnSuspend</key><true/>\n"
      "<key>UISupportedInterfaceOrientations</key><array>"
      "<string>UIInterfaceOrientationLandscapeLeft</string>"
      "<string>UIInterfaceOrientationLandscapeRight</string></array>\n");
  app.backend->device.multitaskingSupported = false;
  // The notification centre is shared, so the test compares with the count found here instead of
  // assuming zero.
  const size_t before = twk::NotificationCenter::defaultCenter().observerCount(UIApplicationWillTerminateNotification);
  // Capturing starts after the fixture is built, so the exact comparison below sees just the lines
  // written while the host is constructed.
  twk::LogCapture capture;
  auto host = TWKViewController::create();
  EXPECT_TRUE(host->initialized());
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Ostran Tanwick native platform version 6.1.1 is starting.",
                                                       "Multi-tasking -> Device: NO, App: NO"}));
  for (const char* name : {UIApplicationWillTerminateNotification, UIApplicationWillResignActiveNotification,
                           UIApplicationDidBecomeActiveNotification, UIApplicationWillEnterForegroundNotification,
                           UIApplicationDidEnterBackgroundNotification, "TWKPageDidLoadNotification"})
    EXPECT_EQ(twk::NotificationCenter::defaultCenter().observerCount(name), before + 1) << name;
  // The Info.plist order is kept: landscape left is 4 and landscape right is 3.
  EXPECT_EQ(host->supportedOrientations(), (std::vector<int>{4, 3}));
  // The mask has one bit for each orientation value: (1 << 4) + (1 << 3) = 16 + 8 = 24.
  EXPECT_EQ(host->supportedInterfaceOrientations(), 24u);
  EXPECT_TRUE(host->supportsOrientation(3));
  EXPECT_FALSE(host->supportsOrientation(1));
  EXPECT_EQ(host->bundleDirectory(), app.bundlePath());
  EXPECT_EQ(host->bundleExecutable(), "TestApp");

  // This is the last reference, so the host is destroyed here and its observers must go with it,
  // bringing the count back to the starting value.
  host.reset();
  EXPECT_EQ(twk::NotificationCenter::defaultCenter().observerCount(UIApplicationWillTerminateNotification), before);
}

TEST(HostConstruction, WarnsOnOldSystems) {
  TWKTestApplication app;
  // Must be set before the host is created: the warning is expected from construction alone, as
  // this test never loads the view.
  app.backend->device.systemVersion = "7.1";
  twk::LogCapture capture;
  auto host = TWKViewController::create();
  EXPECT_TRUE(
      capture.contains("CRITICAL: For Tanwick 4.0.0 and above, you will need to upgrade to at least iOS 8.0 "
                       "or greater. Your current version of iOS is 7.1."));
  // With no orientations listed in Info.plist, portrait (1) is the single one supported.
  EXPECT_EQ(host->supportedOrientations(), std::vector<int>{1});
}

TEST(HostStartup, ReadsTheConfigurationAndLoadsTheStartPage) {
  TWKTestApplication app("", configWith(R"(
      <content src="index.html?x=1#top"/>
      <preference name="BackupWebStorage" value="local"/>
      <feature name="Startup"><param name="ios-package" value="StartupPlugin"/><param name="onload" value="true"/></feature>
      <feature name="Lazy"><param name="ios-package" value="LazyPlugin"/></feature>)"));
  // No alpha is given, and the colour checks below expect it to come out as 1.
  app.dir.write("App/Colors/BackgroundColor.json", R"({"red": 0, "green": 0, "blue": 1})");
  // Has to be in the table before the view loads, since start-up plug-ins are created by class
  // name during viewDidLoad.
  TWKPluginClassTable::shared().add<StartupPlugin>("StartupPlugin");
  StartupPlugin::initialized = 0;
  twk::LogCapture capture;

  auto host = startHost();
  auto engine = TWKTestApplication::engineOf(*host);
  ASSERT_NE(engine, nullptr);
  // Service names come out in lower case ("Startup" becomes "startup") while class names keep
  // their case, as they are the keys of the class table.
  EXPECT_EQ(host->pluginsMap(),
            (std::map<std::string, std::string>{{"lazy", "LazyPlugin"}, {"startup", "StartupPlugin"}}));
  // The preference name is lowered as well. The file's "local" stays because viewDidLoad fills in
  // "cloud" only when no text value is present.
  EXPECT_EQ(host->settings(), (Json{{"backupwebstorage", "local"}}));
  EXPECT_EQ(host->wwwFolderName(), "www");
  EXPECT_EQ(host->startPage(), "index.html?x=1#top");

  // The start page keeps its query and fragment, with the load time-out of 20 seconds.
  ASSERT_EQ(engine->loadedRequests().size(), 1u);
  EXPECT_EQ(engine->loadedRequests()[0].url.absoluteString(), app.fileURL("index.html") + "?x=1#top");
  EXPECT_EQ(engine->loadedRequests()[0].timeoutInterval, 20);

  // The engine is a registered plug-in; the start-up plug-in was created and timed.
  EXPECT_EQ(host->pluginObjects().count("TWKWebViewEngine"), 1u);
  EXPECT_EQ(StartupPlugin::initialized, 1);
  // "Lazy" has no onload parameter, so it is mapped but not created; its class is not even in the
  // table.
  EXPECT_EQ(host->pluginObjects().count("LazyPlugin"), 0u);
  EXPECT_EQ(linesStartingWith(capture, "[TWKTimer][TotalPluginStartup] ").size(), 1u);
  EXPECT_EQ(linesStartingWith(capture, "[TWKTimer][startup] ").size(), 1u);

  // The web view waits, hidden, behind the opaque launch view; both take the bundle's colour.
  auto webView = host->webView();
  ASSERT_NE(webView, nullptr);
  EXPECT_TRUE(webView->isHidden());
  // Subviews are listed from back to front. The web view is added after the launch view but then
  // sent to the back, so it comes first.
  EXPECT_EQ(host->view()->subviews(), (std::vector<std::shared_ptr<twk::View>>{webView, host->launchView()}));
  EXPECT_EQ(webView->frame(), host->view()->bounds());
  EXPECT_EQ(host->launchView()->frame(), host->view()->bounds());
  EXPECT_EQ(host->launchView()->alpha(), 1);
  EXPECT_EQ(host->launchView()->backgroundColor(), (twk::Color{0, 0, 1, 1}));
  EXPECT_EQ(webView->backgroundColor(), (twk::Color{0, 0, 1, 1}));
  TWKPluginClassTable::shared().remove("StartupPlugin");
}

TEST(HostStartup, WithoutConfigurationTheDefaultsLoadWwwIndexHtml) {
  TWKTestApplication app;
  twk::LogCapture capture;
  auto host = startHost();
  auto engine = TWKTestApplication::engineOf(*host);
  // A missing config.xml is logged and not fatal: loadSettings goes on with an empty parser and
  // fills in the defaults.
  EXPECT_TRUE(capture.contains("Failed to initialize XML parser."));
  EXPECT_FALSE(capture.contains("[TWKTimer][TotalPluginStartup]"));
  EXPECT_EQ(loadedURLs(*engine), std::vector<std::string>{app.fileURL("index.html")});
  EXPECT_EQ(host->settings(), (Json{{"backupwebstorage", "cloud"}}));
  EXPECT_TRUE(host->pluginsMap().empty());
  EXPECT_EQ(host->launchView()->backgroundColor(), twk::Color::white());
}

// The unclosed "broken" element makes the parse fail at the closing widget tag, after the
// preference and the content element have already been handled.
TEST(HostStartup, AMalformedConfigurationKeepsWhatCameBeforeTheError) {
  TWKTestApplication app(
      "", configWith(R"(<preference name="ErrorUrl" value="index.html"/><content src="other.html"/><broken>)"));
  app.dir.write("App/www/other.html", "");
  auto host = startHost();
  EXPECT_EQ(host->settings().value("errorurl", ""), "index.html");
  EXPECT_EQ(loadedURLs(*TWKTestApplication::engineOf(*host)), std::vector<std::string>{app.fileURL("other.html")});
}

// The file other.html named in the configuration is not written, so if the configuration won, the
// host would take the error path and record no request for home.html.
TEST(HostStartup, StartPagesAndWebFoldersSetBeforeTheViewLoadsWin) {
  TWKTestApplication app("", configWith(R"(<content src="other.html"/>)"));
  app.dir.write("App/site/home.html", "");
  auto host = startHost([](TWKViewController& host) {
    host.setWwwFolderName("site");
    host.setStartPage("home.html");
  });
  EXPECT_EQ(loadedURLs(*TWKTestApplication::engineOf(*host)),
            std::vector<std::string>{"file://" + app.dir.pathOf("App/site/home.html")});
}

// An address with a scheme of its own is not looked up in the web folder, and its query and
// fragment stay in place.
TEST(HostStartup, AnAbsoluteStartPageIsLoadedUnchanged) {
  TWKTestApplication app("", configWith(R"(<content src="https://example.org/app/?v=2#x"/>)"));
  auto host = startHost();
  EXPECT_EQ(loadedURLs(*TWKTestApplication::engineOf(*host)),
            std::vector<std::string>{"https://example.org/app/?v=2#x"});
}

// The web folder may be a directory with a bundle extension beside "www"; the page is then found
// inside it.
TEST(HostStartup, AStartPageInsideAWebFolderBundle) {
  TWKTestApplication app;
  app.dir.write("App/Site.bundle/start.html", "");
  auto host = startHost([](TWKViewController& host) {
    host.setWwwFolderName("Site.bundle");
    host.setStartPage("start.html");
  });
  EXPECT_EQ(loadedURLs(*TWKTestApplication::engineOf(*host)),
            std::vector<std::string>{"file://" + app.dir.pathOf("App/Site.bundle/start.html")});
}

TEST(HostStartup, AMissingStartPageShowsTheErrorPageWithTheMessage) {
  TWKTestApplication app(
      "", configWith(R"(<content src="missing.html"/><preference name="ErrorUrl" value="error.html"/>)"));
  app.dir.write("App/www/error.html", "");
  twk::LogCapture capture;
  auto host = startHost();
  // Spaces become %20, while the colon, the slash and the single quotes are among the characters
  // the host leaves unescaped.
  const std::string expected =
      app.fileURL("error.html") + "?error=ERROR:%20Start%20Page%20at%20'www/missing.html'%20was%20not%20found.";
  EXPECT_EQ(loadedURLs(*TWKTestApplication::engineOf(*host)), std::vector<std::string>{expected});
  EXPECT_TRUE(capture.contains("ERROR: Start Page at 'www/missing.html' was not found."));
  EXPECT_TRUE(capture.contains(expected));
}

// Both cases end in the same fallback: no ErrorUrl at all, and an ErrorUrl whose file does not
// exist. Each turn builds a new fixture; the host is declared after it and so is destroyed before
// the bundle is taken away.
TEST(HostStartup, AMissingStartPageWithoutAnErrorPageShowsTheMessageAsHtml) {
  for (const char* errorPreference : {"", R"(<preference name="ErrorUrl" value="not-there.html"/>)"}) {
    TWKTestApplication app("", configWith(std::string(R"(<content src="missing.html"/>)") + errorPreference));
    auto host = startHost();
    auto engine = TWKTestApplication::engineOf(*host);
    EXPECT_TRUE(engine->loadedRequests().empty()) << errorPreference;
    ASSERT_EQ(engine->loadedHTMLStrings().size(), 1u) << errorPreference;
    EXPECT_EQ(engine->loadedHTMLStrings()[0].html,
              "<html><body> ERROR: Start Page at 'www/missing.html' was not found. </body></html>");
    EXPECT_FALSE(engine->loadedHTMLStrings()[0].baseURL);
  }
}

TEST(HostEngine, ThePreferredEngineIsUsedWhenItExistsAndCanLoadTheStartPage) {
  TWKTestApplication app("", configWith(R"(<preference name="TanwickWebViewEngine" value="OtherEngine"/>)"));
  TWKPluginClassTable::shared().add<OtherEngine>("OtherEngine");
  auto host = startHost();
  // OtherEngine derives from TWKTestEngine, so engineOf() would accept either class; the cast to
  // OtherEngine is what tells the preferred engine from the default.
  EXPECT_NE(std::dynamic_pointer_cast<OtherEngine>(host->webViewEngine()), nullptr);
  EXPECT_EQ(host->pluginObjects().count("OtherEngine"), 1u);
  TWKPluginClassTable::shared().remove("OtherEngine");
}

// With no start page URL the host does not ask canLoadRequest, so the preferred engine is kept and
// receives the message as HTML.
TEST(HostEngine, ThePreferredEngineStaysWhenTheStartPageIsMissing) {
  TWKTestApplication app("", configWith(R"(<preference name="TanwickWebViewEngine" value="OtherEngine"/>
      <content src="missing.html"/>)"));
  TWKPluginClassTable::shared().add<OtherEngine>("OtherEngine");
  auto host = startHost();
  auto engine = std::dynamic_pointer_cast<OtherEngine>(host->webViewEngine());
  ASSERT_NE(engine, nullptr);
  // The preferred engine shows the message.
  ASSERT_EQ(engine->loadedHTMLStrings().size(), 1u);
  EXPECT_EQ(engine->loadedHTMLStrings()[0].html,
            "<html><body> ERROR: Start Page at 'www/missing.html' was not found. </body></html>");
  TWKPluginClassTable::shared().remove("OtherEngine");
}

TEST(HostEngine, AMissingPreferredEngineLeavesTheDefaultRegisteredUnderThePreferredName) {
  TWKTestApplication app("", configWith(R"(<preference name="TanwickWebViewEngine" value="NoSuchEngine"/>)"));
  twk::LogCapture capture;
  auto host = startHost();
  auto engine = TWKTestApplication::engineOf(*host);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<OtherEngine>(host->webViewEngine()), nullptr);
  // Registration uses the name that was asked for, not the class that was created, so code looking
  // up the preferred name finds the default engine.
  EXPECT_EQ(host->pluginObjects().at("NoSuchEngine"), std::dynamic_pointer_cast<TWKPlugin>(engine));
  EXPECT_EQ(loadedURLs(*engine), std::vector<std::string>{app.fileURL("index.html")});
}

TEST(HostEngine, APreferredEngineThatCannotLoadTheStartPageIsReplacedByTheDefault) {
  // The default is changed too, so that the engine found at the end can be told from the standard
  // test engine.
  TWKTestApplication app("", configWith(R"(<preference name="TanwickWebViewEngine" value="Refusing"/>
      <preference name="TanwickDefaultWebViewEngine" value="OtherEngine"/>)"));
  // A factory is registered here instead of a class because the instance must refuse requests from
  // the moment it is created, before the host asks it.
  TWKPluginClassTable::shared().add("Refusing", [] {
    auto engine = std::make_shared<TWKTestEngine>("Refusing");
    engine->setCanLoad(false);
    return engine;
  });
  TWKPluginClassTable::shared().add<OtherEngine>("OtherEngine");
  auto host = startHost();
  EXPECT_NE(std::dynamic_pointer_cast<OtherEngine>(host->webViewEngine()), nullptr);
  TWKPluginClassTable::shared().remove("Refusing");
  TWKPluginClassTable::shared().remove("OtherEngine");
}

TEST(HostMemory, APendingOperationDelaysThePurge) {
  TWKTestApplication app;
  auto host = startHost();
  auto busy = std::make_shared<StartupPlugin>();
  busy->setHasPendingOperation(true);
  host->registerPluginWithClassName(busy, "Busy");
  // Started after the start-up so that the exact comparison sees only what the memory warning
  // writes.
  twk::LogCapture capture;
  host->didReceiveMemoryWarning();
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Plugin 'Busy' has a pending operation, memory purge is "
                                                      "delayed for didReceiveMemoryWarning."});
  EXPECT_TRUE(host->isViewLoaded());

  // Without a pending operation the platform purges (a view in no window is released).
  busy->setHasPendingOperation(false);
  capture.clear();
  host->didReceiveMemoryWarning();
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_FALSE(host->isViewLoaded());

  // Loaded again, the view gets back its web view and launch view, and the page starts again.
  auto webView = host->webView();
  auto launchView = host->launchView();
  // Asking for the view loads it again and runs viewDidLoad a second time. The web view still
  // exists, so no new engine is made and the same one records a second request: one per load, 2 in
  // total.
  auto view = host->view();
  EXPECT_EQ(view->subviews(), (std::vector<std::shared_ptr<twk::View>>{webView, launchView}));
  EXPECT_EQ(TWKTestApplication::engineOf(*host)->loadedRequests().size(), 2u);
}

TEST(HostTeardown, DisposesPlugInsBlanksThePageAndRemovesTheWebView) {
  TWKTestApplication app("", configWith(R"(<feature name="Startup"><param name="ios-package" value="StartupPlugin"/>
      <param name="onload" value="true"/></feature>)"));
  TWKPluginClassTable::shared().add<StartupPlugin>("StartupPlugin");
  StartupPlugin::disposed = 0;
  auto host = startHost();
  // The engine, the web view and the host's view are held here so that they outlive the host and
  // can be examined after it is gone.
  auto engine = TWKTestApplication::engineOf(*host);
  auto webView = host->webView();
  auto hostView = host->view();
  ASSERT_EQ(webView->superview(), hostView);
  // Drops the records of the start-up, leaving what the teardown does to be checked.
  engine->clearRecords();

  host.reset();
  EXPECT_EQ(StartupPlugin::disposed, 1);
  ASSERT_EQ(engine->loadedHTMLStrings().size(), 1u);
  // The text is passed as an HTML string, not as a request, so it is found among the HTML strings.
  EXPECT_EQ(engine->loadedHTMLStrings()[0].html, "about:blank");
  EXPECT_EQ(webView->superview(), nullptr);
  TWKPluginClassTable::shared().remove("StartupPlugin");
}
