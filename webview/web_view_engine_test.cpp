#include "webview/web_view_engine.hpp"

#include "host/command_delegate_impl.hpp"
#include "host/notifications.hpp"
#include "host/plugin_result.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/headless/headless_web_backend.hpp"
#include "platform/ui/application_notifications.hpp"
#include "webview/navigation_hook.hpp"
#include "webview/url_scheme_handler.hpp"
#include "webview/web_view_ui_delegate.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Records the commands that reach it.
class Probe : public TWKPlugin {
 public:
  Probe() : TWKPlugin("Probe") {}
  const TWKActionTable& actions() const override {
    // A function-local static, because the table is returned by reference and has to outlive the
    // call. "hit" is the action name that the tests put in third place of a command.
    static const auto table = TWKActionTable::of<Probe>({{"hit", &Probe::hit}});
    return table;
  }
  // Keeps the whole argument array rather than its elements, so a command sent with ["payload"] is
  // compared as that array.
  void hit(const TWKInvokedUrlCommand& command) { hits.push_back(command.arguments()); }
  void onReset() override { ++resets; }
  std::vector<Json> hits;
  int resets = 0;
};

// Decides navigations; remembers what it was asked.
class Gate : public TWKPlugin, public TWKNavigationHook {
 public:
  // The class name is a parameter because plug-ins are asked in the order of their class names; a
  // test places a gate before or after another by naming it.
  Gate(std::string className, bool answer) : TWKPlugin(std::move(className)), answer_(answer) {}
  bool shouldOverrideLoadWithRequest(const twk::URLRequest& request, TWKNavigationType type) override {
    // The type is stored as a plain integer so that tests can check the value a plug-in sees, such
    // as 1 for a submitted form and -1 for other navigations.
    asked.push_back({request.url.absoluteString(), static_cast<int>(type)});
    return answer_;
  }
  std::vector<std::pair<std::string, int>> asked;

 private:
  bool answer_;
};

class WebViewEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    // "www2" is a sibling whose name begins with the web folder's own name. A check that compared
    // paths as mere text prefixes would take its files for application pages, and several cases
    // rely on it to show that this doesn't happen.
    for (const char* file : {"www/index.html", "www/error.html", "www/frames/own.html", "www2/index.html"}) {
      fs::create_directories((bundle / file).parent_path());
      std::ofstream(bundle / file) << "x";
    }
    host->setBundleDirectory(bundle.string());
    host->setWwwFolderName("www");
    host->setStartPage("index.html");
    // Commands address the plug-in by this service name, the second element of the posted array.
    host->registerPluginWithPluginName(probe, "Probe");
  }
  void TearDown() override { fs::remove_all(bundle); }

  // The engine as the host creates it: registered under its class name, which
  // initialises it from the settings.
  std::shared_ptr<TWKWebViewEngine> start(Json settings = Json::object()) {
    // The settings must be in place before the registration below, which is the step that makes
    // the engine read them. Each call makes a new engine, so a web view fetched earlier belongs to
    // the previous one and has to be fetched again.
    host->setSettings(std::move(settings));
    engine = std::make_shared<TWKWebViewEngine>();
    host->setWebViewEngine(engine);
    host->registerPluginWithClassName(engine, "TWKWebViewEngine");
    return engine;
  }
  std::shared_ptr<twk::HeadlessWebView> view() const {
    // Needs a living engine, so start() must have run. The unchecked downcast holds because the
    // installed headless backend makes the web views here.
    return std::static_pointer_cast<twk::HeadlessWebView>(engine->webView());
  }
  twk::Url fileURL(const std::string& relative) const {
    // The path is joined without resolving "..", so a test can pass "www/../www2/index.html" and
    // leave the resolving to the code under test.
    return twk::Url::fileURLWithPath((bundle / relative).string());
  }
  static twk::NavigationAction navigation(const std::string& url,
                                          twk::NavigationType type = twk::NavigationType::LinkActivated) {
    // The parse result is dereferenced unchecked: callers must pass a URL that parses.
    return {twk::URLRequest{*twk::Url::parse(url)}, type, twk::NavigationTarget::ExistingFrame};
  }
  static twk::FrameInfo subFrame(const std::string& url) {
    twk::FrameInfo frame;
    frame.url = twk::Url::parse(url);
    frame.securityOrigin.protocol = frame.url->scheme();
    frame.securityOrigin.host = frame.url->host().value_or("");
    return frame;
  }

  // Members are initialised in the order of declaration, so the headless run loop, web backend and
  // presenter are installed before the host is created and before start() makes an engine that
  // asks for a web view.
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<twk::HeadlessWebBackend> backend = twk::HeadlessWebBackend::install();
  std::shared_ptr<twk::HeadlessWebUIPresenter> presenter = twk::HeadlessWebUIPresenter::install();
  // The process id keeps test programs running in parallel apart. Tests within one process share
  // the path, which works because TearDown removes the directory and SetUp fills it again.
  fs::path bundle = fs::temp_directory_path() / ("twk-engine-" + std::to_string(getpid()));
  std::shared_ptr<TWKViewController> host = TWKViewController::create();
  std::shared_ptr<Probe> probe = std::make_shared<Probe>();
  // Null until start() or the test itself assigns it.
  std::shared_ptr<TWKWebViewEngine> engine;
  twk::LogCapture log;
};

TEST_F(WebViewEngineTest, WithoutASchemePreferencePagesLoadFromFiles) {
  start();
  EXPECT_TRUE(engine->twkIsFileScheme());
  EXPECT_FALSE(engine->TWK_ASSETS_URL());
  EXPECT_FALSE(engine->schemeHandler());
  EXPECT_FALSE(host->appScheme());
  EXPECT_TRUE(view()->configuration().urlSchemeHandlers().empty());
  EXPECT_TRUE(view()->configuration().userContentController->userScripts().empty());
  EXPECT_EQ(view()->configuration().userContentController->scriptMessageHandlerNames(),
            std::vector<std::string>{"tanwick"});
  EXPECT_EQ(engine->engineWebView(), view());
  EXPECT_EQ(view()->uiDelegate(), engine->uiDelegate());
  EXPECT_EQ(view()->navigationDelegate(), engine);
  // A developer sees the page's console; the inspector waits for a preference.
  EXPECT_TRUE(view()->configuration().logsConsoleMessages);
  EXPECT_FALSE(view()->configuration().developerExtrasEnabled);
  EXPECT_TRUE(log.contains("TWKWebViewEngine will reload WKWebView if required on resume"));
  EXPECT_TRUE(log.contains("Using WKWebView"));

  engine->loadRequest(twk::URLRequest{*fileURL("www/index.html").resolve("?x=1#top")});
  ASSERT_EQ(view()->loads().size(), 1u);
  const auto& load = view()->loads()[0];
  EXPECT_EQ(load.kind, twk::HeadlessWebView::Load::Kind::FileURL);
  EXPECT_EQ(load.request.url.absoluteString(), fileURL("www/index.html").absoluteString() + "?x=1#top");
  EXPECT_EQ(load.readAccessURL->absoluteString(),
            twk::Url::fileURLWithPath((bundle / "www").string(), true).absoluteString());

  // A folder is loaded as its index.html, which a file: URL does not do by itself.
  engine->loadRequest(
      twk::URLRequest{*twk::Url::fileURLWithPath((bundle / "www/guide").string(), true).resolve("?x=1#top")});
  ASSERT_EQ(view()->loads().size(), 2u);
  EXPECT_EQ(view()->loads()[1].request.url.absoluteString(),
            fileURL("www/guide/index.html").absoluteString() + "?x=1#top");
  EXPECT_EQ(view()->loads()[1].readAccessURL->absoluteString(),
            twk::Url::fileURLWithPath((bundle / "www/guide").string(), true).absoluteString());
}

TEST_F(WebViewEngineTest, TheSchemePreferenceChoosesTheApplicationScheme) {
  struct Case {
    Json settings;
    std::optional<std::string> scheme;
    std::optional<std::string> assetsURL;
  };
  const Case cases[] = {
      {{{"scheme", "file"}}, std::nullopt, std::nullopt},
      {{{"scheme", "https"}}, "app", "app://localhost"},
      {{{"scheme", "HTTP"}}, "app", "app://localhost"},
      {{{"scheme", "myapp"}, {"hostname", "example.local"}}, "myapp", "myapp://example.local"},
  };
  for (const auto& c : cases) {
    // The host is shared by the cases and remembers the scheme of the previous one. Clearing it
    // ensures that the value checked below was set by this start.
    host->setAppScheme(std::nullopt);
    start(c.settings);
    EXPECT_EQ(host->appScheme(), c.scheme) << c.settings;
    EXPECT_EQ(engine->TWK_ASSETS_URL(), c.assetsURL) << c.settings;
    EXPECT_EQ(engine->twkIsFileScheme(), !c.scheme) << c.settings;
    const auto& scripts = view()->configuration().userContentController->userScripts();
    if (!c.scheme) {
      EXPECT_TRUE(scripts.empty());
      continue;
    }
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].source, "window.TWK_ASSETS_URL = '" + *c.assetsURL + "';");
    EXPECT_EQ(scripts[0].injectionTime, twk::UserScriptInjectionTime::AtDocumentStart);
    EXPECT_TRUE(scripts[0].forMainFrameOnly);
    EXPECT_EQ(view()->configuration().urlSchemeHandlerForURLScheme(*c.scheme), engine->schemeHandler());
    // Two null handlers would also have passed the comparison above, so the handler must be shown
    // to exist.
    ASSERT_TRUE(engine->schemeHandler());
  }
}

TEST_F(WebViewEngineTest, RegisteredSchemeHandlersJoinEveryWebViewButLeaveTheApplicationScheme) {
  auto service = std::make_shared<TWKURLSchemeHandler>(host);
  TWKWebViewEngine::registerURLSchemeHandler("twkfile", service);
  // What they serve is refused to every frame but the application's own pages.
  const std::string webFolder =
      twk::Url::fileURLWithPath(fs::canonical(bundle / "www").string(), true).absoluteString();
  for (const Json& settings : {Json::object(), Json{{"scheme", "app"}}}) {
    start(settings);
    EXPECT_EQ(view()->configuration().urlSchemeHandlerForURLScheme("twkfile"), service) << settings;
    std::vector<std::string> applicationPages{webFolder};
    if (settings.contains("scheme")) applicationPages.insert(applicationPages.begin(), "app://");
    EXPECT_EQ(view()->configuration().userContentController->resourceLoadRestrictions(),
              (std::vector<twk::ResourceLoadRestriction>{{"twkfile", applicationPages}}))
        << settings;
  }
  start({{"scheme", "twkfile"}});
  EXPECT_EQ(view()->configuration().urlSchemeHandlerForURLScheme("twkfile"), engine->schemeHandler());
  EXPECT_NE(engine->schemeHandler(), service);
  EXPECT_TRUE(view()->configuration().userContentController->resourceLoadRestrictions().empty());

  TWKWebViewEngine::registerURLSchemeHandler("twkfile", nullptr);
  start();
  EXPECT_TRUE(view()->configuration().urlSchemeHandlers().empty());
}

TEST_F(WebViewEngineTest, InApplicationSchemeModeFileURLsAreServedByTheScheme) {
  start({{"scheme", "app"}});
  const std::string outside = (fs::temp_directory_path() / "photo one.png").string();
  struct Case {
    std::string requested;
    std::string loaded;
  };
  // clang-format off
  const Case cases[] = {
      {fileURL("www/index.html").absoluteString() + "?x=1#top", "app://localhost/index.html?x=1#top"},
      {fileURL("www/frames/own.html").absoluteString(), "app://localhost/frames/own.html"},
      // The web folder is the scheme's root; a folder stays a folder.
      {twk::Url::fileURLWithPath((bundle / "www").string(), true).absoluteString() + "?x=1#top",
       "app://localhost/?x=1#top"},
      {twk::Url::fileURLWithPath((bundle / "www/guide").string(), true).absoluteString(), "app://localhost/guide/"},
      {fileURL("www/error.html").absoluteString() + "?error=Failed%20badly",
       "app://localhost/error.html?error=Failed%20badly"},
      {twk::Url::fileURLWithPath(outside).absoluteString(),
       "app://localhost/_app_file_" + twk::percentEncode(outside, "/")},
      {fileURL("www2/index.html").absoluteString(),
       "app://localhost/_app_file_" + (bundle / "www2/index.html").string()},
      {"https://example.com/a?b#c", "https://example.com/a?b#c"},
  };
  // clang-format on
  for (const auto& c : cases) engine->loadRequest(twk::URLRequest{*twk::Url::parse(c.requested)});
  ASSERT_EQ(view()->loads().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(view()->loads()[i].kind, twk::HeadlessWebView::Load::Kind::Request);
    EXPECT_EQ(view()->loads()[i].request.url.absoluteString(), cases[i].loaded) << cases[i].requested;
  }
}

TEST_F(WebViewEngineTest, AWebViewThatCannotLoadFilesShowsWhy) {
  // Hides the fixture member of the same name: this is the UI backend, whose device provides the
  // system version quoted in the message, and not the web backend.
  auto backend = twk::HeadlessUIBackend::install();
  backend->device.systemVersion = "12.7";
  start();
  // Set after start(), because the switch belongs to the web view that start() creates. It affects
  // file: URLs only, as the https request below shows.
  view()->setCanLoadFileURLs(false);
  const auto request = twk::URLRequest{fileURL("www/index.html")};
  EXPECT_FALSE(engine->canLoadRequest(request));
  EXPECT_TRUE(engine->canLoadRequest(twk::URLRequest{*twk::Url::parse("https://example.com/")}));
  engine->loadRequest(request);
  ASSERT_EQ(view()->loads().size(), 1u);
  const auto& load = view()->loads()[0];
  // The load isn't dropped silently: the engine puts an HTML text in the web view that names the
  // engine, the URL and the system version.
  EXPECT_EQ(load.kind, twk::HeadlessWebView::Load::Kind::HTMLString);
  EXPECT_FALSE(load.baseURL);
  EXPECT_NE(load.html.find("<p>The WebView engine 'TWKWebViewEngine' is unable to load the request: " +
                           request.url.absoluteString() + "</p>"),
            std::string::npos)
      << load.html;
  EXPECT_NE(load.html.find("not supported in iOS 12.7.</p>"), std::string::npos) << load.html;
}

TEST_F(WebViewEngineTest, VideoPlaysInThePageUnlessThePreferenceSaysNo) {
  const struct {
    Json settings;
    bool inline_;
  } cases[] = {
      {Json::object(), true},
      {{{"allowinlinemediaplayback", "false"}}, false},
      {{{"allowinlinemediaplayback", false}}, false},
      {{{"allowinlinemediaplayback", "true"}}, true},
  };
  for (const auto& c : cases) {
    start(c.settings);
    EXPECT_EQ(view()->configuration().allowsInlineMediaPlayback, c.inline_) << c.settings;
  }
  EXPECT_TRUE(
      log.contains(R"(The preference key "AllowInlineMediaPlayback" is not defined and will default to "TRUE")"));
}

TEST_F(WebViewEngineTest, PreferencesShapeTheWebView) {
  // Switches are given both as JSON booleans and as the strings "true" and "false"; both forms
  // have to work. "logwebconsole" is the one turned off, since it is on by default.
  start({{"allowinlinemediaplayback", true},
         {"mediatypesrequiringuseractionforplayback", "audio"},
         {"appenduseragent", "MyApp/2"},
         {"minimumfontsize", 12.5},
         {"allowbackforwardnavigationgestures", "true"},
         {"allownewwindows", true},
         {"logwebconsole", "false"},
         {"allowwebinspector", "true"}});
  const auto& configuration = view()->configuration();
  EXPECT_TRUE(configuration.allowsInlineMediaPlayback);
  EXPECT_FALSE(configuration.logsConsoleMessages);
  EXPECT_TRUE(configuration.developerExtrasEnabled);
  EXPECT_EQ(configuration.mediaTypesRequiringUserActionForPlayback, twk::AudiovisualMediaTypes::Audio);
  EXPECT_EQ(configuration.applicationNameForUserAgent, "MyApp/2");
  // Appending fills only the application name, which the web view adds to its usual user agent;
  // the custom agent, which would replace that whole, stays unset.
  EXPECT_FALSE(view()->customUserAgent());
  EXPECT_DOUBLE_EQ(view()->preferences().minimumFontSize, 12.5);
  EXPECT_TRUE(view()->allowsBackForwardNavigationGestures());
  EXPECT_TRUE(engine->uiDelegate()->allowNewWindows());
  EXPECT_FALSE(
      log.contains("Invalid \"MediaTypesRequiringUserActionForPlayback\" was detected. Fallback to default value of "
                   "\"all\" types."));

  // A later update sets every run-time value again.
  engine->updateWithInfo({{kTWKWebViewEngineWebViewPreferences, {{"minimumfontsize", 9}}}});
  EXPECT_DOUBLE_EQ(view()->preferences().minimumFontSize, 9);
  // The second dictionary doesn't mention the gestures, so they return to off instead of keeping
  // the "true" given at the start.
  EXPECT_FALSE(view()->allowsBackForwardNavigationGestures());
  // Preferences that aren't a dictionary are ignored as a whole. Had they been treated as an empty
  // one, the size of 9 set just before would have been reset.
  engine->updateWithInfo({{kTWKWebViewEngineWebViewPreferences, "not a dictionary"}});
  EXPECT_DOUBLE_EQ(view()->preferences().minimumFontSize, 9);
}

TEST_F(WebViewEngineTest, MediaTypesNeedingAGestureAndTheUserAgent) {
  struct Case {
    Json settings;
    twk::AudiovisualMediaTypes types;
    // "All" results both from the word "all" and from the fallback, and only the log tells them
    // apart. "Audio" with a capital falls back because the match is case-sensitive, and so does a
    // missing preference.
    bool fellBack;
    std::string applicationName;
    std::optional<std::string> customUserAgent;
  };
  // clang-format off
  const Case cases[] = {
      {{{"mediatypesrequiringuseractionforplayback", "none"}},
       twk::AudiovisualMediaTypes::None,
       false,
       "",
       std::nullopt},
      {{{"mediatypesrequiringuseractionforplayback", "video"}},
       twk::AudiovisualMediaTypes::Video,
       false,
       "",
       std::nullopt},
      {{{"mediatypesrequiringuseractionforplayback", "all"}}, twk::AudiovisualMediaTypes::All, false, "", std::nullopt},
      {{{"mediatypesrequiringuseractionforplayback", "Audio"}},
       twk::AudiovisualMediaTypes::All,
       true,
       "",
       std::nullopt},
      {Json::object(), twk::AudiovisualMediaTypes::All, true, "", std::nullopt},
      // Both user-agent preferences: only the override applies.
      {{{"mediatypesrequiringuseractionforplayback", "none"},
        {"overrideuseragent", "Robot/1"},
        {"appenduseragent", "X"}},
       twk::AudiovisualMediaTypes::None,
       false,
       "",
       "Robot/1"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Each start may log the fallback once, so lines left from the previous case would spoil the
    // count.
    log.clear();
    start(c.settings);
    EXPECT_EQ(view()->configuration().mediaTypesRequiringUserActionForPlayback, c.types) << c.settings;
    EXPECT_EQ(log.count("Invalid \"MediaTypesRequiringUserActionForPlayback\" was detected. Fallback to default value "
                        "of \"all\" types."),
              c.fellBack ? 1u : 0u)
        << c.settings;
    EXPECT_EQ(view()->configuration().applicationNameForUserAgent, c.applicationName) << c.settings;
    EXPECT_EQ(view()->customUserAgent(), c.customUserAgent) << c.settings;
  }
}

TEST_F(WebViewEngineTest, CommandsFromTheApplicationsOwnFramesReachThePlugins) {
  start({{"scheme", "app"}});
  const Json command = Json::parse(R"([null, "Probe", "hit", ["payload"]])");
  twk::FrameInfo mainFrame;
  mainFrame.mainFrame = true;
  mainFrame.url = twk::Url::parse("https://remote.example/");
  mainFrame.securityOrigin = {"https", "remote.example", 0};
  auto inside = [](twk::FrameInfo frame, std::vector<std::string> ancestors) {
    for (const auto& ancestor : ancestors) frame.ancestorOrigins.push_back(twk::securityOriginFromText(ancestor));
    return frame;
  };
  auto srcdoc = [](twk::SecurityOrigin origin) {
    twk::FrameInfo frame;
    frame.url = twk::Url::parse("about:srcdoc");
    frame.securityOrigin = std::move(origin);
    return frame;
  };
  auto opaque = [](twk::FrameInfo frame) {
    frame.securityOrigin = {};
    return frame;
  };
  auto main = [](twk::FrameInfo frame) {
    frame.mainFrame = true;
    return frame;
  };
  // Links of the web folder that lead out of it.
  fs::create_symlink("../www2/index.html", bundle / "www/link-out.html");
  fs::create_symlink("..", bundle / "www/up");
  struct Case {
    twk::FrameInfo frame;
    bool accepted;
  };
  // clang-format off
  const Case cases[] = {
      {mainFrame, true},
      {subFrame("app://localhost/frames/own.html"), true},
      {inside(subFrame("app://localhost/frames/own.html"), {"app://localhost", "app://localhost"}), true},
      {subFrame(fileURL("www/frames/own.html").absoluteString()), true},
      {subFrame("https://ads.example/frame.html"), false},
      {subFrame(fileURL("www2/index.html").absoluteString()), false},
      {subFrame(fileURL("www/../www2/index.html").absoluteString()), false},
      {subFrame("about:srcdoc"), false},
      // A srcdoc frame has its parent's origin, and reaches the plug-ins when its parent does.
      {inside(srcdoc({"app", "localhost", 0}), {"app://localhost"}), true},
      {inside(srcdoc({"file", "", 0}), {"file://"}), true},
      {inside(srcdoc({"app", "localhost", 0}), {"app://localhost", "https://ads.example"}), false},
      {inside(srcdoc({"https", "ads.example", 0}), {"https://ads.example", "app://localhost"}), false},
      {inside(srcdoc({}), {"app://localhost"}), false},
      {subFrame(fileURL("www/link-out.html").absoluteString()), false},
      {subFrame(fileURL("www/up/www2/index.html").absoluteString()), false},
      // As WebKit tells them: file: pages have the origin "null", and so have those around them.
      {inside(opaque(subFrame(fileURL("www/frames/own.html").absoluteString())), {"null", "null"}), true},
      {inside(opaque(subFrame(fileURL("www2/index.html").absoluteString())), {"null"}), false},
      {inside(subFrame("app://localhost/frames/own.html"), {"null"}), false},
      {inside(opaque(subFrame("about:blank")), {"null"}), false},
      // A file: page at the top is the application's only inside the web folder.
      {main(subFrame(fileURL("www/index.html").absoluteString())), true},
      {main(subFrame(fileURL("www2/index.html").absoluteString())), false},
      {main(subFrame("file:///etc/passwd")), false},
      {main(subFrame(fileURL("www/link-out.html").absoluteString())), false},
      {main(subFrame(fileURL("www/up/www2/index.html").absoluteString())), false},
      // The application's page framed by a foreign one, wherever that sits.
      {inside(subFrame("app://localhost/index.html?chosen=by-them"), {"https://ads.example", "app://localhost"}),
       false},
      {inside(subFrame("app://localhost/index.html"), {"app://localhost", "https://ads.example"}), false},
      {inside(subFrame("app://localhost/index.html"), {"null", "app://localhost"}), false},
  };
  // clang-format on
  for (const auto& c : cases) {
    probe->hits.clear();
    log.clear();
    view()->postScriptMessage("tanwick", command, c.frame);
    EXPECT_EQ(probe->hits.size(), c.accepted ? 1u : 0u) << c.frame.url->absoluteString();
    EXPECT_EQ(
        log.count("Refused a command from a frame that is not the application's: " + c.frame.url->absoluteString()),
        c.accepted ? 0u : 1u)
        << c.frame.url->absoluteString();
  }
}

TEST_F(WebViewEngineTest, ARefusedFramesMessageIsNeverDecoded) {
  start({{"scheme", "app"}});
  log.clear();
  // Not JSON: decoding it would log why.
  view()->postScriptMessageText("tanwick", "[\"x\", \"Probe\", \"hit\", [" + std::string(8192, ' '),
                                subFrame("https://ads.example/frame.html"));
  // A long message may be decoded on the background queue and report back through the main loop.
  // Both are drained before the log is read, as a late decoding error would otherwise go
  // unnoticed.
  twk::BackgroundQueue::shared().waitUntilIdle();
  loop->runUntilIdle();
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{
                "Refused a command from a frame that is not the application's: https://ads.example/frame.html"});
}

TEST_F(WebViewEngineTest, ALongMessageIsDecodedOffTheMainThreadAndRunsInItsTurn) {
  start({{"scheme", "app"}});
  twk::FrameInfo mainFrame{true, twk::Url::parse("app://localhost/index.html"), {"app", "localhost", 0}};
  // 1 << 20 is 1,048,576 characters, enough for the message to be decoded in the background.
  const std::string bulk(1 << 20, 'x');
  view()->postScriptMessage("tanwick", Json::array({nullptr, "Probe", "hit", Json::array({bulk})}), mainFrame);
  view()->postScriptMessage("tanwick", Json::parse(R"([null, "Probe", "hit", ["small"]])"), mainFrame);
  // Either nothing has run yet or both have. A single hit would mean that one message was executed
  // while the other was still outstanding.
  EXPECT_TRUE(probe->hits.empty() || probe->hits.size() == 2) << "the short message must not overtake the long one";
  // The decoded message returns through the main loop, so the loop has to turn until both commands
  // have run. An assertion, because the order can't be judged without both.
  ASSERT_TRUE(loop->runUntil([&] { return probe->hits.size() == 2; }));
  EXPECT_EQ(probe->hits, (std::vector<Json>{Json::array({bulk}), Json::array({"small"})}));
  twk::BackgroundQueue::shared().waitUntilIdle();
}

TEST_F(WebViewEngineTest, TextPartsWhoseTextCameBesideAddUpAsThoseInTheirJsonTextOnlyFromTheApplicationsFrames) {
  start({{"scheme", "app"}});
  const twk::FrameInfo mainFrame{true, twk::Url::parse("app://localhost/index.html"), {"app", "localhost", 0}};
  const twk::FrameInfo foreign = subFrame("https://ads.example/frame.html");
  const auto header = [](int transfer) {
    return Json::array({{{"TWKType", "TextPart"}, {"transfer", transfer}, {"length", 5}}}).dump();
  };
  const auto command = [](int transfer) {
    return Json::array(
        {nullptr, "Probe", "hit", Json::array({{{"TWKType", "TextTransfer"}, {"transfer", transfer}, {"length", 5}}})});
  };
  // Beside and inside the JSON text, one after the other.
  view()->postScriptMessageText("tanwick", header(1), mainFrame, "h\"\u00e9");
  view()->postScriptMessage("tanwick", Json::array({Json::parse(header(1))[0], "lo"}), mainFrame);
  view()->postScriptMessage("tanwick", command(1), mainFrame);
  // A foreign frame's part adds nothing.
  view()->postScriptMessageText("tanwick", header(2), foreign, "12345");
  view()->postScriptMessage("tanwick", command(2), mainFrame);
  // A message with a text beside that is no array is not read.
  view()->postScriptMessageText("tanwick", R"({"TWKType":"TextPart"})", mainFrame, "x");
  EXPECT_EQ(probe->hits, (std::vector<Json>{Json::array({"h\"\u00e9lo"})}));
  EXPECT_EQ(log.count("Refused the command Probe.hit of the page: The text did not arrive."), 1u);
  // A long JSON text before the text is decoded off the main thread, in its turn.
  view()->postScriptMessageText("tanwick", header(3) + std::string(5000, ' '), mainFrame, "abcde");
  view()->postScriptMessage("tanwick", command(3), mainFrame);
  ASSERT_TRUE(loop->runUntil([&] { return probe->hits.size() == 2; }));
  EXPECT_EQ(probe->hits.back(), Json::array({"abcde"}));
  twk::BackgroundQueue::shared().waitUntilIdle();
  EXPECT_EQ(log.count("NSString JSONObject error: a message with a trailing text that is not an array, Malformed "
                      "Data: {\"TWKType\":\"TextPart\"}"),
            1u);
}

TEST_F(WebViewEngineTest, ByteBufferPartsComeOnlyFromFramesThatMaySendCommandsAndGoWithTheirPage) {
  start({{"scheme", "app"}});
  const twk::FrameInfo mainFrame{true, twk::Url::parse("app://localhost/index.html"), {"app", "localhost", 0}};
  const twk::FrameInfo foreign = subFrame("https://ads.example/frame.html");
  // One piece of a byte buffer: a descriptor with the transfer number, followed by the encoded
  // data. byteLength is the size of the complete buffer and not of the piece, which is why it is 2
  // in both pieces of transfer 1.
  const auto part = [](int transfer, const std::string& data) {
    return Json::array({{{"TWKType", "ArrayBufferPart"}, {"transfer", transfer}, {"byteLength", 2}}, data});
  };
  // The argument names the transfer instead of carrying the bytes. Before the plug-in sees the
  // command, the collected buffer is put in its place.
  const auto command = [](int transfer) {
    return Json::array(
        {nullptr, "Probe", "hit",
         Json::array({{{"TWKType", "ArrayBufferTransfer"}, {"transfer", transfer}, {"byteLength", 2}}})});
  };
  // A command whose buffer is missing is refused as a whole; the plug-in isn't called with a gap
  // in its arguments.
  const std::string refused = "Refused the command Probe.hit of the page: The byte buffer did not arrive.";

  view()->postScriptMessage("tanwick", part(1, "AQ=="), mainFrame);
  view()->postScriptMessage("tanwick", part(1, "Ag=="), mainFrame);
  view()->postScriptMessage("tanwick", command(1), mainFrame);
  // The two pieces of transfer 1 are joined in the order in which they arrived, giving the bytes 1
  // and 2.
  EXPECT_EQ(probe->hits, (std::vector<Json>{Json::array({Json::binary({1, 2})})}));

  // A foreign frame can neither add a buffer nor use one the page is sending.
  view()->postScriptMessage("tanwick", part(2, "AQI="), foreign);
  // Transfer 2 was sent by the foreign frame alone and therefore not stored, so even the main
  // frame can't use it. This is the one refusal counted below.
  view()->postScriptMessage("tanwick", command(2), mainFrame);
  view()->postScriptMessage("tanwick", part(3, "AQI="), mainFrame);
  // Turned away because of its frame, before any buffer is looked up. Transfer 3 is thus neither
  // used up nor reported as missing, and the main frame's command after it still succeeds,
  // bringing the hits to two.
  view()->postScriptMessage("tanwick", command(3), foreign);
  EXPECT_EQ(log.count(refused), 1u);
  view()->postScriptMessage("tanwick", command(3), mainFrame);
  EXPECT_EQ(probe->hits.size(), 2u);

  // The page leaving takes its unfinished buffers along, whether it navigates or is lost.
  for (const char* how : {"navigation", "lost web process"}) {
    probe->hits.clear();
    log.clear();
    view()->postScriptMessage("tanwick", part(4, "AQI="), mainFrame);
    // Compared as a std::string, because == on two character pointers would compare addresses.
    if (how == std::string("navigation")) {
      // The start of a navigation is already enough to discard the buffers; it doesn't have to
      // finish.
      view()->startProvisionalNavigation();
    } else {
      view()->terminateWebContentProcess();
    }
    // All the data of transfer 4 had arrived, yet the command is refused: the buffer belonged to
    // the page that left. The number can be used again in the second round for the same reason.
    view()->postScriptMessage("tanwick", command(4), mainFrame);
    EXPECT_TRUE(probe->hits.empty()) << how;
    EXPECT_EQ(log.count(refused), 1u) << how;
  }
}

TEST_F(WebViewEngineTest, APageOutsideTheBundleThatSendsCommandsIsLoggedOncePerOrigin) {
  start({{"scheme", "app"}});
  log.clear();
  const Json command = Json::parse(R"([null, "Probe", "hit", [1]])");
  // The origin is passed separately from the URL because it is what the log line is made from:
  // port 8080 appears there, while port 0 is left out.
  auto top = [](const std::string& url, twk::SecurityOrigin origin) {
    return twk::FrameInfo{true, twk::Url::parse(url), std::move(origin)};
  };
  view()->postScriptMessage("tanwick", command, top("app://localhost/index.html", {"app", "localhost", 0}));
  view()->postScriptMessage("tanwick", command, top("https://remote.example/a", {"https", "remote.example", 0}));
  view()->postScriptMessage("tanwick", command, top("https://remote.example/b", {"https", "remote.example", 0}));
  view()->postScriptMessage("tanwick", command, top("http://127.0.0.1:8080/", {"http", "127.0.0.1", 8080}));
  // The log line is only a notice and stops nothing: all four commands run. The page from the
  // application's own scheme causes no line, and the second page of remote.example adds none
  // because its origin is already noted.
  EXPECT_EQ(probe->hits.size(), 4u) << "allow-navigation gives such pages the plug-ins";
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "A page outside the application's bundle sends commands, with every plug-in at its "
                             "disposal: https://remote.example",
                             "A page outside the application's bundle sends commands, with every plug-in at its "
                             "disposal: http://127.0.0.1:8080",
                         }));
}

TEST_F(WebViewEngineTest, ANewWindowLoadsInPlaceOnlyWhenNoFrameFromElsewhereCanHaveAskedForIt) {
  start({{"scheme", "app"}});
  const twk::FrameInfo page{true, twk::Url::parse("app://localhost/index.html"), {"app", "localhost", 0}};
  twk::FrameInfo own = subFrame("app://localhost/frames/own.html");
  // The frame is embedded directly in the application's page, so its ancestors are the
  // application's own as well.
  own.ancestorOrigins = {{"app", "localhost", 0}};
  twk::FrameInfo foreign = subFrame("http://127.0.0.1:8080/ad.html");
  foreign.ancestorOrigins = {{"app", "localhost", 0}};
  struct Case {
    std::vector<twk::FrameInfo> frames;
    bool inPlace;
  };
  // The request doesn't say which frame made it, only which frames there are. One foreign frame
  // among them is therefore enough to refuse, even though the requested page is the application's
  // own.
  const Case cases[] = {
      {{page}, true},
      {{page, own}, true},
      {{page, own, foreign}, false},
  };
  for (const auto& c : cases) {
    log.clear();
    // The list of loads grows across the cases, so the check is made against its length before the
    // request.
    const auto loads = view()->loads().size();
    twk::NavigationAction action{twk::URLRequest{*twk::Url::parse("app://localhost/index.html?chosen=1")},
                                 twk::NavigationType::LinkActivated, twk::NavigationTarget::NewWindow, c.frames};
    // No window is created in any of the cases, as "allownewwindows" isn't set; what differs is
    // whether the URL is loaded in the existing web view.
    EXPECT_EQ(view()->openWindow(action), nullptr);
    EXPECT_EQ(view()->loads().size(), loads + (c.inPlace ? 1 : 0)) << c.frames.size() << " frames";
    EXPECT_EQ(log.count("Refused to load a new window in place of the page: a frame that is not the application's "
                        "may have asked for it: app://localhost/index.html?chosen=1"),
              c.inPlace ? 0u : 1u)
        << c.frames.size() << " frames";
  }
}

TEST_F(WebViewEngineTest, CallsReachTheViewInOneOrderWithStatementsAndAnswerTheirCompletions) {
  start();
  view()->setEvaluator([](const std::string& javaScript) {
    return twk::HeadlessWebView::Evaluation{Json(javaScript.size()), std::nullopt};
  });
  std::optional<Json> answer;
  engine->evaluateJavaScript("first()", nullptr);
  engine->callJavaScript(
      "return a + b.byteLength;", {{"b", Json::binary({1, 255})}, {"a", "x\"y"}},
      [&](const std::optional<Json>& result, const std::optional<twk::WebError>&) { answer = result; });
  engine->evaluateJavaScript("last()", nullptr);
  // The headless view evaluates the statement that makes the call, arguments in name order.
  const std::string call = "(function(a,b){return a + b.byteLength;\n})(\"x\\\"y\",new Uint8Array([1,255]).buffer)";
  EXPECT_EQ(view()->evaluatedScripts(), (std::vector<std::string>{"first()", call, "last()"}));
  loop->runUntilIdle();
  EXPECT_EQ(answer, Json(call.size()));
}

TEST_F(WebViewEngineTest, AWindowThePageOpenedIsAnsweredThereAndOnlyWhenItShowsTheApplicationsPage) {
  start({{"scheme", "app"}});
  // Made as the UI delegate makes a window: with the page's configuration (and so its bridge).
  auto window = std::make_shared<twk::HeadlessWebView>(twk::Rect{}, view()->configuration());
  // Plays the plug-in's reply: sends a successful result for the callback id and runs the loop so
  // that the resulting script reaches whichever web view it is meant for.
  auto answer = [&](const std::string& callbackId) {
    host->commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, "done"), callbackId);
    loop->runUntilIdle();
  };
  // Counts the scripts of one web view that hand a result to this callback id. The id is sought as
  // the first argument of the call, so the same text elsewhere in a script doesn't count.
  auto answered = [](const twk::HeadlessWebView& webView, const std::string& callbackId) {
    const auto& scripts = webView.evaluatedScripts();
    // The headless view evaluates a call as a statement, its arguments in name order.
    return std::count_if(scripts.begin(), scripts.end(), [&](const std::string& script) {
      return script.find("nativeCallback(") != std::string::npos &&
             script.find("})(\"" + callbackId + "\",") != std::string::npos;
    });
  };
  struct Case {
    std::string url;
    twk::SecurityOrigin origin;
    bool accepted;
  };
  // A remote page in the main web view may send commands, but not one in an opened window: the
  // window shares the bridge through its configuration without being the application's web view.
  const Case cases[] = {
      {"app://localhost/popup.html", {"app", "localhost", 0}, true},
      {"https://remote.example/", {"https", "remote.example", 0}, false},
  };
  int number = 0;
  for (const auto& c : cases) {
    // A fresh id for each case, since the recorded scripts accumulate and an earlier answer would
    // otherwise be counted again.
    const std::string callbackId = "Probe" + std::to_string(++number);
    probe->hits.clear();
    window->postScriptMessage("tanwick", Json::array({callbackId, "Probe", "hit", Json::array()}),
                              twk::FrameInfo{true, twk::Url::parse(c.url), c.origin});
    EXPECT_EQ(probe->hits.size(), c.accepted ? 1u : 0u) << c.url;
    answer(callbackId);
    EXPECT_EQ(answered(*window, callbackId), c.accepted ? 1 : 0) << c.url;
    // The refused command left no link between its id and the window, so a result for that id goes
    // to the application's page, the usual receiver.
    EXPECT_EQ(answered(*view(), callbackId), c.accepted ? 0 : 1) << c.url << ": an answer to the page's own id";
  }
  // The application's page keeps its own answers.
  view()->postScriptMessage(
      "tanwick", Json::parse(R"(["Main1", "Probe", "hit", []])"),
      twk::FrameInfo{true, twk::Url::parse("app://localhost/index.html"), {"app", "localhost", 0}});
  answer("Main1");
  EXPECT_EQ(answered(*view(), "Main1"), 1);
  EXPECT_EQ(answered(*window, "Main1"), 0);
  // Once the window is gone, its answers go nowhere.
  window->postScriptMessage(
      "tanwick", Json::parse(R"(["Gone1", "Probe", "hit", []])"),
      twk::FrameInfo{true, twk::Url::parse("app://localhost/popup.html"), {"app", "localhost", 0}});
  // Destroys the window while its command is still unanswered.
  window.reset();
  answer("Gone1");
  // The id was tied to the window by an accepted command. With the window gone the answer is
  // dropped and doesn't fall back to the application's page, unlike the refused id above.
  EXPECT_EQ(answered(*view(), "Gone1"), 0);
}

TEST_F(WebViewEngineTest, InFileModeOnlyTheMainFrameAndFilesOfTheWebFolderSendCommands) {
  start();
  const Json command = Json::parse(R"(["Probe1", "Probe", "hit", [1]])");
  view()->postScriptMessage("tanwick", command, subFrame("app://localhost/index.html"));
  EXPECT_TRUE(probe->hits.empty()) << "no application scheme in file mode";
  // Frames may still send commands in file mode, provided that their page is a file inside the web
  // folder.
  view()->postScriptMessage("tanwick", command, subFrame(fileURL("www/frames/own.html").absoluteString()));
  EXPECT_EQ(probe->hits.size(), 1u);
  // Another channel name is not the bridge.
  engine->didReceiveScriptMessage(*view()->configuration().userContentController,
                                  twk::ScriptMessage{"other", command.dump(), {true}, view()});
  // The handler was called directly with a main frame, which would otherwise be accepted, so the
  // channel name alone is the reason for the count staying at one.
  EXPECT_EQ(probe->hits.size(), 1u);
}

TEST_F(WebViewEngineTest, NavigationsArePutToThePluginsThatDecideThem) {
  start();
  // Nobody decides: file: URLs load, everything else goes to the system.
  std::vector<std::string> handedOut;
  auto observation = twk::NotificationCenter::defaultCenter().addObserver(
      TWKPluginHandleOpenURLNotification, nullptr,
      [&](const twk::Notification& n) { handedOut.push_back(std::any_cast<twk::Url>(n.object).absoluteString()); });
  EXPECT_EQ(view()->decidePolicy(navigation(fileURL("www/index.html").absoluteString()))->value,
            twk::NavigationActionPolicy::Allow);
  EXPECT_EQ(view()->decidePolicy(navigation("https://example.com/"))->value, twk::NavigationActionPolicy::Cancel);
  EXPECT_EQ(handedOut, std::vector<std::string>{"https://example.com/"});
  // Other files of the machine neither load nor go to the system.
  fs::create_symlink("../www2/index.html", bundle / "www/link-out.html");
  for (const auto& outside :
       {fileURL("www2/index.html").absoluteString(), std::string("file:///etc/passwd"),
        fileURL("www/link-out.html").absoluteString(), fileURL("www").absoluteString() + "/%2e%2e/www2/index.html"}) {
    EXPECT_EQ(view()->decidePolicy(navigation(outside))->value, twk::NavigationActionPolicy::Cancel) << outside;
  }
  EXPECT_EQ(handedOut, std::vector<std::string>{"https://example.com/"});

  // The first "no" ends the decision (plug-ins are asked in the order of their class names).
  auto first = std::make_shared<Gate>("AGate", false);
  auto second = std::make_shared<Gate>("BGate", true);
  host->registerPluginWithPluginName(first, "A");
  host->registerPluginWithPluginName(second, "B");
  auto refused = view()->decidePolicy(navigation("https://example.com/x", twk::NavigationType::FormSubmitted));
  EXPECT_EQ(refused->value, twk::NavigationActionPolicy::Cancel);
  EXPECT_EQ(refused->calls, 1);
  EXPECT_EQ(first->asked, (std::vector<std::pair<std::string, int>>{{"https://example.com/x", 1}}));
  EXPECT_TRUE(second->asked.empty());

  // Everyone asked says yes: allowed, also for what no plug-in would otherwise load.
  auto yes = std::make_shared<Gate>("AGate", true);
  host->registerPluginWithClassName(yes, "AGate");
  EXPECT_EQ(view()->decidePolicy(navigation("https://example.com/y", twk::NavigationType::Other))->value,
            twk::NavigationActionPolicy::Allow);
  EXPECT_EQ(yes->asked, (std::vector<std::pair<std::string, int>>{{"https://example.com/y", -1}}));
  EXPECT_EQ(second->asked.size(), 1u);
  EXPECT_EQ(handedOut.size(), 1u);
}

TEST_F(WebViewEngineTest, NavigationEventsBecomeNotificationsAboutTheWebView) {
  start();
  // A plug-in made after the engine hears resets of its own web view only.
  auto plugin = std::make_shared<Probe>();
  // Needs the engine's finished web view, because that is the sender whose resets the plug-in
  // listens for.
  plugin->initWithWebViewEngine(engine);
  int pageLoads = 0;
  const void* loadedSender = nullptr;
  auto observation = twk::NotificationCenter::defaultCenter().addObserver(
      TWKPageDidLoadNotification, nullptr, [&](const twk::Notification& n) {
        ++pageLoads;
        loadedSender = n.sender;
        EXPECT_EQ(std::any_cast<std::shared_ptr<twk::View>>(n.object), engine->engineWebView());
      });
  const auto navigationId = view()->startProvisionalNavigation();
  // The reset comes with the start of the navigation, before the new page has loaded; the
  // page-load notification waits until the navigation has finished.
  EXPECT_EQ(plugin->resets, 1);
  EXPECT_EQ(pageLoads, 0);
  view()->finishNavigation(navigationId);
  EXPECT_EQ(pageLoads, 1);
  EXPECT_EQ(loadedSender, engine->engineWebView().get());

  // A second web view with the same engine as its delegate. The engine does receive the event, but
  // the notification names this view as sender, so a plug-in bound to the first one must not
  // react.
  auto other = std::static_pointer_cast<twk::HeadlessWebView>(backend->makeWebView({}, {}));
  other->setNavigationDelegate(engine);
  other->startProvisionalNavigation();
  EXPECT_EQ(plugin->resets, 1) << "another web view's reset";
}

TEST_F(WebViewEngineTest, AFailedLoadShowsTheErrorPageWithTheMessage) {
  start({{"errorurl", "error.html"}});
  log.clear();
  // The final false says that the load wasn't cancelled, which makes this a real failure.
  view()->failProvisionalNavigation(1, twk::WebError{"net", 7, "No route to host", false});
  const std::string line = "Failed to load webpage with error: No route to host";
  // The message travels in the query with its spaces written as %20 and its colon left alone.
  const std::string errorPage = fileURL("www/error.html").absoluteString() +
                                "?error=Failed%20to%20load%20webpage%20with%20error:%20No%20route%20to%20host";
  EXPECT_EQ(log.lines(), (std::vector<std::string>{line, errorPage}));
  ASSERT_EQ(view()->loads().size(), 1u);
  // In file mode an ordinary load of a file: URL is recorded as a file load. The kind Request
  // shows that the error page takes a different path to the web view.
  EXPECT_EQ(view()->loads()[0].kind, twk::HeadlessWebView::Load::Kind::Request) << "loaded directly, not rewritten";
  EXPECT_EQ(view()->loads()[0].request.url.absoluteString(), errorPage);

  // A failure after the page has begun to arrive is handled like one before it.
  view()->failNavigation(2, twk::WebError{"net", 8, "Gone", false});
  EXPECT_EQ(view()->loads().size(), 2u);

  // A load replaced by another one has not failed.
  log.clear();
  // The cancelled flag is true here, so the engine neither logs nor replaces the page; an error
  // page would push out the load that took over.
  view()->failProvisionalNavigation(3, twk::WebError{"net", 302, "Load request cancelled", true});
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(view()->loads().size(), 2u);
}

TEST_F(WebViewEngineTest, AFailedLoadWithoutAnErrorPageIsOnlyLogged) {
  start();
  log.clear();
  view()->failProvisionalNavigation(1, twk::WebError{"net", 7, "boom", false});
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Failed to load webpage with error: boom"});
  EXPECT_TRUE(view()->loads().empty());
}

TEST_F(WebViewEngineTest, LostPagesAreReloaded) {
  start();
  // Losing the content process reloads at once, without applying the test for title and URL used
  // below.
  view()->terminateWebContentProcess();
  EXPECT_EQ(view()->reloadCount(), 1);

  struct Case {
    std::optional<std::string> url;
    std::optional<std::string> title;
    bool reloads;
  };
  // A missing title or the URL about:blank is each enough for a reload. An empty title still
  // counts as a title, so the second row is left alone, while "Home" doesn't save about:blank in
  // the fourth.
  const Case cases[] = {
      {"app://localhost/index.html", "Home", false},
      {"app://localhost/index.html", "", false},
      {"app://localhost/index.html", std::nullopt, true},
      {"about:blank", "Home", true},
      {std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    log.clear();
    view()->setURL(c.url ? twk::Url::parse(*c.url) : std::nullopt);
    view()->setTitle(c.title);
    const int before = view()->reloadCount();
    // Posted through the notification centre instead of calling the engine, so the engine's
    // subscription is tested along with its decision.
    twk::NotificationCenter::defaultCenter().post(UIApplicationWillEnterForegroundNotification);
    EXPECT_EQ(view()->reloadCount() - before, c.reloads ? 1 : 0) << c.url.value_or("-") << " " << c.title.value_or("-");
    EXPECT_EQ(log.contains("TWKWebViewEngine reloading!"), c.reloads);
  }
}

TEST_F(WebViewEngineTest, ThePageSwitchesBackForwardGestures) {
  start();
  auto services = host->pluginsMap();
  // The key is lower-case while the command below says "Engine": service names are matched without
  // regard to case.
  services["engine"] = "TWKWebViewEngine";
  host->setPluginsMap(services);
  struct Case {
    Json argument;
    bool allows;
  };
  // Any number but 0 switches the gestures on, here 1. Text and null aren't numbers and switch
  // them off, even "yes".
  const Case cases[] = {{true, true}, {false, false}, {1, true}, {0, false}, {"yes", false}, {nullptr, false}};
  for (const auto& c : cases) {
    // Starts from the opposite value, so that a command without effect can't pass.
    view()->setAllowsBackForwardNavigationGestures(!c.allows);
    view()->postScriptMessage(
        "tanwick", Json::array({"Engine1", "Engine", "allowsBackForwardNavigationGestures", Json::array({c.argument})}),
        twk::FrameInfo{true});
    EXPECT_EQ(view()->allowsBackForwardNavigationGestures(), c.allows) << c.argument;
  }
  // An answer would reach the page as a script from the run loop, so the loop is emptied before
  // checking that there is none.
  loop->runUntilIdle();
  EXPECT_TRUE(view()->evaluatedScripts().empty()) << "no answer is sent";
}

TEST_F(WebViewEngineTest, TheWebViewDoesNotKeepItsEngineOrHostAlive) {
  start({{"scheme", "app"}});
  std::weak_ptr<TWKWebViewEngine> weakEngine = engine;
  std::weak_ptr<TWKViewController> weakHost = host;
  // Keeps the web view alive beyond its engine. If the view or its content controller held a
  // strong reference to the engine, the weak pointers below wouldn't expire.
  auto webView = view();
  engine.reset();
  host.reset();
  EXPECT_TRUE(weakHost.expired());
  EXPECT_TRUE(weakEngine.expired());
  // Messages to a web view whose engine is gone go nowhere.
  webView->postScriptMessage("tanwick", Json::parse(R"(["x", "Probe", "hit", []])"), twk::FrameInfo{true});
  // The message handler is still reachable through the surviving web view, so it has to cope with
  // an engine that is gone.
  EXPECT_TRUE(probe->hits.empty());
}

// A host view controller that takes the delegates' roles itself.
class DelegatingHost : public TWKViewController,
                       public twk::UIDelegate,
                       public twk::NavigationDelegate,
                       public twk::ScriptMessageHandler {
 public:
  using TWKViewController::TWKViewController;
  void didReceiveScriptMessage(twk::UserContentController&, const twk::ScriptMessage& message) override {
    messages.push_back(message.body());
  }
  std::vector<Json> messages;
};

TEST_F(WebViewEngineTest, AHostThatTakesTheDelegatesRolesGetsThem) {
  // A separate host, because the roles depend on the interfaces its type implements. SetUp and
  // start() serve only the fixture's host, so the preparation is repeated here.
  auto delegating = TWKViewController::create<DelegatingHost>();
  delegating->setBundleDirectory(bundle.string());
  delegating->setWwwFolderName("www");
  delegating->registerPluginWithPluginName(probe, "Probe");
  engine = std::make_shared<TWKWebViewEngine>();
  delegating->setWebViewEngine(engine);
  delegating->registerPluginWithClassName(engine, "TWKWebViewEngine");
  // The host implements both delegate interfaces and is therefore set in place of the engine's own
  // UI delegate and of the engine itself.
  EXPECT_EQ(view()->uiDelegate(), std::static_pointer_cast<twk::UIDelegate>(delegating));
  EXPECT_EQ(view()->navigationDelegate(), std::static_pointer_cast<twk::NavigationDelegate>(delegating));
  view()->postScriptMessage("tanwick", Json::parse(R"(["x", "Probe", "hit", [2]])"), twk::FrameInfo{true});
  // The host receives the channel's message in addition to the command queue and not instead of
  // it, so one post counts once on each side.
  EXPECT_EQ(delegating->messages.size(), 1u);
  EXPECT_EQ(probe->hits.size(), 1u) << "the queue still runs the command";
}

TEST_F(WebViewEngineTest, WithoutAWebViewOnThePlatformThereIsNoEngineView) {
  // Has to precede the engine's construction, because the constructor already asks the backend for
  // its first web view.
  backend->setRefusesWebViews(true);
  EXPECT_FALSE(std::make_shared<TWKWebViewEngine>()->engineWebView());
}

}  // namespace
