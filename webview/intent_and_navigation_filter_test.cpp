#include "webview/intent_and_navigation_filter.hpp"

#include "host/notifications.hpp"
#include "host/plugin_class_table.hpp"
#include "host/testing/test_host.hpp"
#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/headless/headless_web_backend.hpp"
#include "webview/web_view_engine.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A text that does not parse fails the test but does not end it, since a fatal assertion cannot be
// used in a function that returns a value. The request then carries "invalid:", which must itself
// parse because the fallback is evaluated on every call.
twk::URLRequest request(const std::string& text) {
  auto url = twk::Url::parse(text);
  EXPECT_TRUE(url) << text;
  return twk::URLRequest{url.value_or(*twk::Url::parse("invalid:"))};
}

// Expected for every refused navigation, whatever its type; the external line below follows it
// only when the refused navigation was a followed link.
const std::string kInternal = "ERROR Internal navigation rejected - <allow-navigation> not set for url='%@'";
const std::string kExternal = "ERROR External navigation rejected - <allow-intent> not set for url='%@'";

std::string line(const std::string& format, const std::string& url) {
  return twk::formatLogLine(format, {twk::LogArg(url)});
}

// A config.xml with the filter as a start-up feature and the given elements.
std::string configWith(const std::string& elements) {
  // The elements go in unescaped and after the feature, so a test can also pass broken XML and
  // have the parser meet it late in the document.
  return "<?xml version='1.0' encoding='utf-8'?>\n"
         "<widget id=\"org.example.app\" version=\"1.0.0\" xmlns=\"http://www.w3.org/ns/widgets\">\n"
         "  <feature name=\"IntentAndNavigationFilter\">\n"
         "    <param name=\"ios-package\" value=\"TWKIntentAndNavigationFilter\"/>\n"
         "    <param name=\"onload\" value=\"true\"/>\n"
         "  </feature>\n" +
         elements + "</widget>\n";
}

class FilterTest : public testing::Test {
 protected:
  // The host's own start-up lines are not what these tests look at.
  FilterTest() {
    // The desktop here has a handler for every scheme the tests hand over.
    desktop_->openableSchemes.insert(desktop_->openableSchemes.end(), {"myapp", "unknown-scheme", "unknown-other"});
    // Runs once, before any configuration is read, so whatever the filter logs while reading its
    // lists stays in the capture for the test to see.
    log_.clear();
  }

  // The filter as the host creates it, over a config.xml holding `xml`.
  void startWithConfig(const std::string& xml, const std::optional<std::string>& appScheme = std::nullopt) {
    // The file and the scheme must be set before the plug-in is added: it takes both while
    // initializing, and a later change would not reach its lists.
    host_.viewController()->setConfigFile(bundle_.write("config.xml", xml));
    host_.viewController()->setAppScheme(appScheme);
    filter_ = host_.addPlugin<TWKIntentAndNavigationFilter>("IntentAndNavigationFilter");
  }

  // The same with these (element, href) entries.
  void readConfig(const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::optional<std::string>& appScheme = std::nullopt) {
    std::string elements;
    // Names and values are joined as written, so an href holding a quote or an ampersand would
    // make the document malformed.
    for (const auto& [name, href] : entries) elements += "  <" + name + " href=\"" + href + "\"/>\n";
    startWithConfig(configWith(elements), appScheme);
  }

  // A bundle whose web folder "www" holds index.html; the folder's path.
  std::string useWebFolder() {
    bundle_.write("www/index.html", "<html></html>");
    host_.viewController()->setBundleDirectory(bundle_.path());
    host_.viewController()->setWwwFolderName("www");
    return std::filesystem::canonical(bundle_.path() + "/www").string();
  }

  // True means that the web view navigates. The default type is a followed link because it is the
  // one that can open another application and can also log both refusal lines.
  bool navigate(const std::string& url, TWKNavigationType type = TWKNavigationType::LinkActivated) {
    return filter_->shouldOverrideLoadWithRequest(request(url), type);
  }

  twk::LogCapture log_;
  std::shared_ptr<twk::HeadlessUIBackend> desktop_ = twk::HeadlessUIBackend::install();
  twk::TemporaryDirectory bundle_;
  TWKTestHost host_;
  // Null until a test creates the filter; the tests of the static functions leave it so, and must
  // not call navigate().
  std::shared_ptr<TWKIntentAndNavigationFilter> filter_;
};

// Covers all 18 pairs of three filter values and six navigation types. The value is passed in
// directly, so neither a configuration nor a list takes part.
TEST_F(FilterTest, DecisionTableByFilterValueAndNavigationType) {
  using T = TWKNavigationType;
  // The query is there to show that the whole URL, "?b=1" included, reaches both the desktop and
  // the log line.
  const std::string url = "https://example.com/a?b=1";
  struct Case {
    TWKIntentAndNavigationFilterValue value;
    TWKNavigationType type;
    bool navigates;
    bool opensExternally;
    std::vector<std::string> lines;
  };
  const std::vector<std::string> none;
  const std::vector<std::string> internalOnly = {line(kInternal, url)};
  // The vectors are compared in order, so the internal line must come before the external one.
  const std::vector<std::string> both = {line(kInternal, url), line(kExternal, url)};
  const Case cases[] = {
      {TWKIntentAndNavigationFilterValueNavigationAllowed, T::LinkActivated, true, false, none},
      {TWKIntentAndNavigationFilterValueNavigationAllowed, T::FormSubmitted, true, false, none},
      {TWKIntentAndNavigationFilterValueNavigationAllowed, T::BackForward, true, false, none},
      {TWKIntentAndNavigationFilterValueNavigationAllowed, T::Reload, true, false, none},
      {TWKIntentAndNavigationFilterValueNavigationAllowed, T::FormResubmitted, true, false, none},
      {TWKIntentAndNavigationFilterValueNavigationAllowed, T::Other, true, false, none},
      {TWKIntentAndNavigationFilterValueIntentAllowed, T::LinkActivated, false, true, none},
      {TWKIntentAndNavigationFilterValueIntentAllowed, T::Other, false, true, none},
      {TWKIntentAndNavigationFilterValueIntentAllowed, T::FormSubmitted, false, false, none},
      {TWKIntentAndNavigationFilterValueIntentAllowed, T::BackForward, false, false, none},
      {TWKIntentAndNavigationFilterValueIntentAllowed, T::Reload, false, false, none},
      {TWKIntentAndNavigationFilterValueIntentAllowed, T::FormResubmitted, false, false, none},
      {TWKIntentAndNavigationFilterValueNoneAllowed, T::LinkActivated, false, false, both},
      {TWKIntentAndNavigationFilterValueNoneAllowed, T::Other, false, false, internalOnly},
      {TWKIntentAndNavigationFilterValueNoneAllowed, T::FormSubmitted, false, false, internalOnly},
      {TWKIntentAndNavigationFilterValueNoneAllowed, T::BackForward, false, false, internalOnly},
      {TWKIntentAndNavigationFilterValueNoneAllowed, T::Reload, false, false, internalOnly},
      {TWKIntentAndNavigationFilterValueNoneAllowed, T::FormResubmitted, false, false, internalOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " type " << static_cast<int>(c.type));
    // Both records accumulate over calls; without clearing them, a case would be compared with the
    // output of the cases before it.
    log_.clear();
    desktop_->openedURLs.clear();
    EXPECT_EQ(TWKIntentAndNavigationFilter::shouldOverrideLoadWithRequest(request(url), c.type, c.value), c.navigates);
    EXPECT_EQ(desktop_->openedURLs, c.opensExternally ? std::vector<std::string>{url} : none);
    EXPECT_EQ(log_.lines(), c.lines);
  }
}

TEST_F(FilterTest, OnlyLinksAndOtherNavigationsMayOpenAnotherApplication) {
  using T = TWKNavigationType;
  for (auto type : {T::LinkActivated, T::Other}) {
    EXPECT_TRUE(TWKIntentAndNavigationFilter::shouldOpenURLRequest(request("https://x.org/"), type));
  }
  // These types stay in the web view's hands even when an intent entry covers the URL: the
  // navigation is then cancelled and nothing opens.
  for (auto type : {T::FormSubmitted, T::BackForward, T::Reload, T::FormResubmitted}) {
    EXPECT_FALSE(TWKIntentAndNavigationFilter::shouldOpenURLRequest(request("https://x.org/"), type));
  }
}

TEST_F(FilterTest, ClassifiesByBothListsWithoutLogging) {
  TWKWhitelist intents({"https://*/*", "mailto:*"});
  TWKWhitelist navigations({"https://example.com/*"});
  const auto classify = [&](const char* text) {
    return TWKIntentAndNavigationFilter::filterUrl(request(text).url, &intents, &navigations);
  };
  // Covered by both: navigable, never handed over.
  EXPECT_EQ(classify("https://example.com/a"), TWKIntentAndNavigationFilterValueNavigationAllowed);
  EXPECT_EQ(classify("https://other.org/"), TWKIntentAndNavigationFilterValueIntentAllowed);
  EXPECT_EQ(classify("mailto:a@b.org"), TWKIntentAndNavigationFilterValueIntentAllowed);
  EXPECT_EQ(classify("ftp://example.com/"), TWKIntentAndNavigationFilterValueNoneAllowed);
  // Absent lists allow nothing.
  EXPECT_EQ(TWKIntentAndNavigationFilter::filterUrl(request("file:///a").url, nullptr, nullptr),
            TWKIntentAndNavigationFilterValueNoneAllowed);
  // Classifying is silent even for a refused URL; the refusal lines belong to the later step that
  // acts on the value.
  EXPECT_TRUE(log_.lines().empty());
}

// The document mixes entries that count with ones that must be skipped: an element without href,
// one with a misspelt attribute, one with different capitals and an unrelated element. Entries
// nested in a platform element count like those at the top level.
TEST_F(FilterTest, ListsStartWithBuiltInEntriesAndFollowTheDocument) {
  startWithConfig(configWith(R"(
  <allow-intent href="tel:*"/>
  <platform name="ios">
    <allow-navigation href="https://a.org/*"/>
    <allow-navigation/>
    <allow-intent hrefs="sms:*"/>
  </platform>
  <Allow-Navigation href="https://case.org/*"/>
  <access origin="*"/>
  <allow-navigation href="https://b.org/*">ignored text</allow-navigation>
  <allow-intent href="mailto:*"/>
)"),
                  std::string("myapp"));

  // Built-in entries come first, then the document's in their order. The element without href adds
  // nothing, not even an empty string.
  EXPECT_EQ(filter_->allowNavigations(),
            (std::vector<std::string>{"file://", "myapp://", "https://a.org/*", "https://b.org/*"}));
  // The intent list has no built-in entries, and the "sms:*" value is missing because its
  // attribute is not named href.
  EXPECT_EQ(filter_->allowIntents(), (std::vector<std::string>{"tel:*", "mailto:*"}));
  ASSERT_TRUE(filter_->allowNavigationsWhitelist());
  ASSERT_TRUE(filter_->allowIntentsWhitelist());
  EXPECT_EQ(filter_->filterUrl(request("https://b.org/x").url), TWKIntentAndNavigationFilterValueNavigationAllowed);
  EXPECT_EQ(filter_->filterUrl(request("tel:123").url), TWKIntentAndNavigationFilterValueIntentAllowed);
  // Refused because element names are matched with their case, so the capitalized entry never
  // entered the list.
  EXPECT_EQ(filter_->filterUrl(request("https://case.org/").url), TWKIntentAndNavigationFilterValueNoneAllowed);
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(FilterTest, StartsWithTheHostAndDecidesItsNavigations) {
  // Created at start-up from config.xml through the class table, as the program does.
  TWKPluginClassTable::shared().add<TWKIntentAndNavigationFilter>("TWKIntentAndNavigationFilter");
  auto host = host_.viewController();
  host->setConfigFile(bundle_.write("config.xml", configWith(R"(  <allow-navigation href="https://example.com/*"/>
)")));
  // The settings have to be loaded first: they hold the feature whose onload parameter makes it a
  // start-up plug-in.
  host->loadSettings();
  host->createStartupPlugins();
  // The table is shared by the whole process, so the entry is taken out again before any assertion
  // can end the test early.
  TWKPluginClassTable::shared().remove("TWKIntentAndNavigationFilter");

  auto plugin = host->getCommandInstance("IntentAndNavigationFilter");
  // The hook is a second base beside the plug-in class, hence the dynamic cast. It also yields
  // null for a null plug-in, so the assertion below covers both a missing instance and one that is
  // no hook.
  auto* hook = dynamic_cast<TWKNavigationHook*>(plugin.get());
  ASSERT_NE(hook, nullptr);
  EXPECT_TRUE(hook->shouldOverrideLoadWithRequest(request("https://example.com/a"), TWKNavigationType::LinkActivated));
  EXPECT_FALSE(hook->shouldOverrideLoadWithRequest(request("https://other.org/"), TWKNavigationType::LinkActivated));
}

TEST_F(FilterTest, MissingConfigurationRefusesEverything) {
  host_.viewController()->setConfigFile(bundle_.pathOf("no-such-config.xml"));
  filter_ = host_.addPlugin<TWKIntentAndNavigationFilter>("IntentAndNavigationFilter");
  EXPECT_TRUE(log_.contains("Failed to initialize XML parser."));
  EXPECT_FALSE(filter_->allowNavigationsWhitelist());
  EXPECT_FALSE(filter_->allowIntentsWhitelist());
  EXPECT_FALSE(navigate("file:///app/www/index.html", TWKNavigationType::Other));
  EXPECT_TRUE(log_.contains(line(kInternal, "file:///app/www/index.html")));
}

TEST_F(FilterTest, MalformedConfigurationRefusesEverything) {
  // The entries before the error are read, but the lists are only built at the end.
  startWithConfig(configWith(R"(  <allow-navigation href="*"/>
  <allow-intent href="*"/>
  <broken>
)"),
                  std::string("app"));
  // The raw entries do hold "*", yet they decide nothing by themselves; only the allow-lists are
  // consulted, and the unclosed element kept the document from ending.
  EXPECT_EQ(filter_->allowNavigations(), (std::vector<std::string>{"file://", "app://", "*"}));
  EXPECT_FALSE(filter_->allowNavigationsWhitelist());
  EXPECT_FALSE(filter_->allowIntentsWhitelist());
  EXPECT_FALSE(navigate("file:///app/www/index.html", TWKNavigationType::Other));
  EXPECT_FALSE(navigate("app://localhost/index.html"));
  // Three lines from two refusals: the "other" navigation logs only the internal line, the
  // followed link logs both.
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{line(kInternal, "file:///app/www/index.html"),
                                                    line(kInternal, "app://localhost/index.html"),
                                                    line(kExternal, "app://localhost/index.html")}));
  EXPECT_TRUE(desktop_->openedURLs.empty());
}

TEST_F(FilterTest, WithoutEntriesOnlyBundlePagesNavigate) {
  const std::string www = useWebFolder();
  readConfig({});
  EXPECT_TRUE(navigate("file://" + www + "/index.html"));
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_FALSE(navigate("https://example.com"));
  EXPECT_EQ(log_.lines(),
            (std::vector<std::string>{line(kInternal, "https://example.com"), line(kExternal, "https://example.com")}));
  EXPECT_TRUE(desktop_->openedURLs.empty());
}

TEST_F(FilterTest, FilesOfTheMachineNavigateOnlyInsideTheWebFolderWhateverTheEntries) {
  const std::string www = useWebFolder();
  bundle_.write("outside.html", "<p>out");
  std::filesystem::create_symlink("../outside.html", www + "/out-link.html");
  std::filesystem::create_symlink("/", www + "/root-link");
  for (const auto& entries : {std::vector<std::pair<std::string, std::string>>{},
                              {{"allow-navigation", "*"}, {"allow-intent", "*"}},
                              {{"allow-navigation", "file:///*"}}}) {
    readConfig(entries);
    EXPECT_TRUE(navigate("file://" + www + "/index.html", TWKNavigationType::Other));
    for (const std::string& url : {std::string("file:///etc/passwd"), "file://" + bundle_.path() + "/outside.html",
                                   "file://" + www + "/../outside.html", "file://" + www + "/%2e%2e/outside.html",
                                   "file://" + www + "/out-link.html", "file://" + www + "/root-link/etc/passwd"}) {
      log_.clear();
      EXPECT_FALSE(navigate(url)) << url;
      EXPECT_EQ(log_.lines(), (std::vector<std::string>{line(kInternal, url), line(kExternal, url)})) << url;
    }
  }
  EXPECT_TRUE(desktop_->openedURLs.empty());
}

TEST_F(FilterTest, TheEmptyDocumentAndFrameSourcesAreAlwaysNavigableAndNothingElseOfTheirScheme) {
  readConfig({});
  EXPECT_TRUE(navigate("about:blank", TWKNavigationType::Other));
  EXPECT_TRUE(navigate("about:srcdoc", TWKNavigationType::Other));
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_FALSE(navigate("about:blank#x", TWKNavigationType::Other));
  EXPECT_FALSE(navigate("about:srcdoc#x", TWKNavigationType::Other));
  EXPECT_FALSE(navigate("about:config", TWKNavigationType::Other));
}

TEST_F(FilterTest, IntentEntryHandsLinksToTheSystemButNotFormsOrReloads) {
  readConfig({{"allow-intent", "https://*/*"}});
  EXPECT_FALSE(navigate("https://example.com/page"));
  EXPECT_EQ(desktop_->openedURLs, std::vector<std::string>{"https://example.com/page"});

  // Covered by the intent entry but of a type that may not open an application, so it is dropped
  // without a hand-over and without a log line.
  EXPECT_FALSE(navigate("https://example.com/form", TWKNavigationType::FormSubmitted));
  EXPECT_FALSE(navigate("https://example.com/page", TWKNavigationType::Reload));
  EXPECT_EQ(desktop_->openedURLs.size(), 1u);
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(FilterTest, NavigationEntryWinsOverIntentEntry) {
  readConfig({{"allow-navigation", "https://example.com/*"}, {"allow-intent", "https://*/*"}});
  EXPECT_TRUE(navigate("https://example.com/a"));
  EXPECT_TRUE(desktop_->openedURLs.empty());
  EXPECT_FALSE(navigate("https://other.org/"));
  EXPECT_EQ(desktop_->openedURLs, std::vector<std::string>{"https://other.org/"});
  // Sub-frame loads ask the same question and get the same answer.
  EXPECT_TRUE(navigate("https://example.com/frame.html", TWKNavigationType::Other));
}

TEST_F(FilterTest, ApplicationSchemeIsNavigableWithoutEntries) {
  readConfig({}, std::string("myapp"));
  EXPECT_TRUE(navigate("myapp://localhost/anything?x=1"));
  EXPECT_TRUE(navigate("myapp://other:8080/"));
  EXPECT_FALSE(navigate("app://localhost/index.html"));
}

TEST_F(FilterTest, StarNavigationEntryMakesEverythingNavigable) {
  readConfig({{"allow-navigation", "*"}, {"allow-intent", "*"}});
  EXPECT_EQ(log_.count("Unlimited access to network resources"), 2u);
  for (const char* url : {"https://example.com/", "gopher://x/", "tel:1"}) {
    EXPECT_TRUE(navigate(url)) << url;
  }
  EXPECT_TRUE(desktop_->openedURLs.empty());
  // Except the machine's files outside the web folder.
  EXPECT_FALSE(navigate("file:///etc/hosts"));
}

// Unusable navigation entries must neither allow anything nor keep the valid intent entries beside
// them from working.
TEST_F(FilterTest, BadEntriesNeverBreakTheDecision) {
  readConfig({{"allow-navigation", "::::"},
              {"allow-navigation", "http://exa mple.com:99999999999999/*"},
              {"allow-navigation", "ht!tp://x/"},
              {"allow-intent", "unknown-scheme://*"},
              {"allow-intent", "https://*.example.com:443/*"}});
  EXPECT_FALSE(navigate("https://example.com/"));
  EXPECT_FALSE(navigate("unknown-other://x"));
  EXPECT_FALSE(navigate("unknown-scheme://x"));
  // The desktop has a handler for unknown-other as well, so its absence here is the lists'
  // decision and not the desktop's.
  EXPECT_EQ(desktop_->openedURLs, std::vector<std::string>{"unknown-scheme://x"});
  // The port must be written to match a pattern with a port.
  EXPECT_FALSE(navigate("https://www.example.com/a"));
  // False in both calls; only the list of opened URLs shows that this one, with its port written
  // out, matched the intent entry.
  EXPECT_FALSE(navigate("https://www.example.com:443/a"));
  EXPECT_EQ(desktop_->openedURLs.back(), "https://www.example.com:443/a");
}

TEST_F(FilterTest, DecidesTheWebViewsNavigationsInApplicationSchemeMode) {
  // Installed before the engine is created, so that the engine's view is a headless one and the
  // cast further down holds.
  auto backend = twk::HeadlessWebBackend::install();
  auto host = host_.viewController();
  bundle_.write("www/index.html", "<html></html>");
  host->setBundleDirectory(bundle_.path());
  host->setWwwFolderName("www");
  host->setStartPage("index.html");
  host->setConfigFile(bundle_.write("config.xml", configWith(R"(  <allow-navigation href="https://example.com/*"/>
  <allow-intent href="https://*/*"/>
)")));
  // Has to precede the engine's registration, which takes the scheme from the settings; the filter
  // then finds it when it reads its lists.
  host->setSettings({{"scheme", "myapp"}});
  // The engine first (it names the application scheme), then the start-up plug-ins.
  auto engine = std::make_shared<TWKWebViewEngine>();
  host->setWebViewEngine(engine);
  host->registerPluginWithClassName(engine, "TWKWebViewEngine");
  filter_ = std::make_shared<TWKIntentAndNavigationFilter>();
  filter_->initWithWebViewEngine(engine);
  host->registerPluginWithPluginName(filter_, "IntentAndNavigationFilter");
  auto view = std::static_pointer_cast<twk::HeadlessWebView>(engine->webView());
  log_.clear();

  std::vector<std::string> handedToPlugins;
  auto observation = twk::NotificationCenter::defaultCenter().addObserver(
      TWKPluginHandleOpenURLNotification, nullptr, [&](const twk::Notification& n) {
        handedToPlugins.push_back(std::any_cast<twk::Url>(n.object).absoluteString());
      });
  const auto decide = [&](const char* url, twk::NavigationType type) {
    return view->decidePolicy({twk::URLRequest{*twk::Url::parse(url)}, type, twk::NavigationTarget::ExistingFrame})
        ->value;
  };
  using Type = twk::NavigationType;
  using Policy = twk::NavigationActionPolicy;
  // No entry in the configuration names this scheme; it passes through the built-in one.
  EXPECT_EQ(decide("myapp://localhost/index.html", Type::Other), Policy::Allow);
  EXPECT_EQ(decide("https://example.com/a", Type::LinkActivated), Policy::Allow);
  EXPECT_EQ(decide("https://other.org/", Type::LinkActivated), Policy::Cancel);
  EXPECT_EQ(decide("https://other.org/form", Type::FormSubmitted), Policy::Cancel);
  EXPECT_EQ(decide("gopher://x/", Type::BackForward), Policy::Cancel);
  EXPECT_EQ(desktop_->openedURLs, std::vector<std::string>{"https://other.org/"});
  // Only the gopher URL is in neither list, and as a back-forward navigation it logs one line. The
  // cancelled form matched the intent entry, so it leaves no trace.
  EXPECT_EQ(log_.lines(), std::vector<std::string>{line(kInternal, "gopher://x/")});
  // The filter answered every question: nothing went to the open-URL handlers.
  EXPECT_TRUE(handedToPlugins.empty());
}

}  // namespace
