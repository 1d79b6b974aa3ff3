/*
 * Checks how opened URLs travel from a notification to a script run in the page. Most tests post
 * the two notifications the plug-in observes and compare the scripts a recording engine received,
 * which shows whether a URL was held, delivered or dropped. Others call the escaping or the
 * delivery directly, and the last one starts from a link refused by the real engine.
 */
#include "webview/handle_open_url.hpp"

#include "host/notifications.hpp"
#include "host/testing/recording_engine.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/notification_center.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_web_backend.hpp"
#include "webview/web_view_engine.hpp"

#include <gtest/gtest.h>

namespace {

// Dereferences the parse result unchecked, so the text must be a valid URL.
twk::Url url(const char* text) { return *twk::Url::parse(text); }

// Inserts its argument without escaping, so a test that expects escapes has to spell them out.
std::string statementFor(const std::string& absoluteURL) {
  return "document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') { "
         "handleOpenURL(\"" +
         absoluteURL + "\");}});";
}

class HandleOpenURLTest : public testing::Test {
 protected:
  HandleOpenURLTest() {
    plugin_->initWithWebViewEngine(engine_);
    // No host registers this plug-in, so the fixture itself makes the call that sets up the
    // observers.
    plugin_->pluginInitialize();
  }

  void open(const twk::Url& opened) {
    twk::NotificationCenter::defaultCenter().post(TWKPluginHandleOpenURLNotification, nullptr, opened);
  }
  void pageDidLoad() {
    twk::NotificationCenter::defaultCenter().post(TWKPageDidLoadNotification, engine_->engineWebView().get(),
                                                  engine_->engineWebView());
  }

  std::shared_ptr<TWKRecordingEngine> engine_ = std::make_shared<TWKRecordingEngine>();
  std::shared_ptr<TWKHandleOpenURL> plugin_ = std::make_shared<TWKHandleOpenURL>();
};

TEST_F(HandleOpenURLTest, URLBeforeFirstPageLoadIsDeliveredOnceAfterIt) {
  open(url("myapp://item/42?ref=mail"));
  EXPECT_TRUE(engine_->evaluations().empty());
  EXPECT_EQ(plugin_->url(), url("myapp://item/42?ref=mail"));

  pageDidLoad();
  EXPECT_EQ(engine_->evaluations(), std::vector<std::string>{statementFor("myapp://item/42?ref=mail")});
  EXPECT_TRUE(plugin_->pageLoaded());
  // Delivery also empties the slot, which is why the second load below adds no script.
  EXPECT_FALSE(plugin_->url());

  pageDidLoad();
  EXPECT_EQ(engine_->evaluations().size(), 1u);
}

TEST_F(HandleOpenURLTest, OnlyTheLatestWaitingURLIsDelivered) {
  // There is one slot, not a queue: the second URL overwrites the first.
  open(url("myapp://first"));
  open(url("myapp://second"));
  pageDidLoad();
  EXPECT_EQ(engine_->evaluations(), std::vector<std::string>{statementFor("myapp://second")});
}

TEST_F(HandleOpenURLTest, AfterTheFirstLoadURLsAreDeliveredAtOnce) {
  pageDidLoad();
  EXPECT_TRUE(engine_->evaluations().empty());
  open(url("myapp://a"));
  // A later page starting to load does not hold URLs back again.
  twk::NotificationCenter::defaultCenter().post(TWKPluginResetNotification, engine_->engineWebView().get(),
                                                engine_->engineWebView());
  open(url("https://example.com/b#c"));
  EXPECT_EQ(engine_->evaluations(),
            (std::vector<std::string>{statementFor("myapp://a"), statementFor("https://example.com/b#c")}));
  // Each URL passes through the slot on its way and is cleared from it after delivery.
  EXPECT_FALSE(plugin_->url());
}

TEST_F(HandleOpenURLTest, OrdinaryURLsAreDeliveredByteForByte) {
  pageDidLoad();
  // The apostrophes need no escape because the script string is double-quoted, and %22 must stay
  // encoded instead of turning into a quote.
  const char* text = "myapp://host:8080/p%20a/t'h;x=1?q=a&b='c'&d=%22#frag!";
  open(url(text));
  EXPECT_EQ(engine_->evaluations(), std::vector<std::string>{statementFor(text)});
}

TEST_F(HandleOpenURLTest, QuotesAndBackslashesCannotEndTheString) {
  // The quote after x gains a backslash, so the rest stays text inside the string and is not run
  // as script.
  EXPECT_EQ(TWKHandleOpenURL::deliveryStatement("x\");alert(1);//"), statementFor("x\\\");alert(1);//"));
  // The input is a, backslash, quote, b. Both middle characters are escaped, giving three
  // backslashes before the quote; escaping the quote alone would leave it free to end the string.
  EXPECT_EQ(TWKHandleOpenURL::deliveryStatement("a\\\"b"), statementFor("a\\\\\\\"b"));
  // Control characters become four hex digits: a line feed, 10, turns into 000a.
  EXPECT_EQ(TWKHandleOpenURL::deliveryStatement("line\nbreak\x01"), statementFor("line\\u000abreak\\u0001"));
}

TEST_F(HandleOpenURLTest, IgnoresNotificationsWithoutAURLAndAMissingEngine) {
  // With the page loaded, a URL would be delivered at once, so the absence of scripts shows that
  // the notifications were ignored rather than held.
  pageDidLoad();
  twk::NotificationCenter::defaultCenter().post(TWKPluginHandleOpenURLNotification, nullptr,
                                                std::string("myapp://not-a-url-object"));
  twk::NotificationCenter::defaultCenter().post(TWKPluginHandleOpenURLNotification, nullptr);
  EXPECT_TRUE(engine_->evaluations().empty());

  engine_.reset();  // the plug-in holds its engine weakly
  open(url("myapp://nowhere"));
  // Without an engine the URL is dropped, not kept for later.
  EXPECT_FALSE(plugin_->url());
}

TEST_F(HandleOpenURLTest, ProcessingBeforeThePageHasLoadedWaits) {
  plugin_->processOpenUrl(url("myapp://later"), false);
  EXPECT_TRUE(engine_->evaluations().empty());
  // Passing true delivers this URL directly and leaves the waiting one untouched, so "later"
  // arrives after "now" once the page loads.
  plugin_->processOpenUrl(url("myapp://now"), true);
  EXPECT_EQ(engine_->evaluations(), std::vector<std::string>{statementFor("myapp://now")});
  pageDidLoad();
  EXPECT_EQ(engine_->evaluations().back(), statementFor("myapp://later"));
}

TEST(HandleOpenURLOnTheEngine, ARefusedLinkReachesThePageAfterItsFirstLoad) {
  twk::LogCapture quiet;
  auto loop = twk::HeadlessRunLoop::install();
  auto backend = twk::HeadlessWebBackend::install();
  auto host = TWKViewController::create();
  auto engine = std::make_shared<TWKWebViewEngine>();
  host->setWebViewEngine(engine);
  host->registerPluginWithClassName(engine, "TWKWebViewEngine");
  auto handler = std::make_shared<TWKHandleOpenURL>();
  handler->initWithWebViewEngine(engine);
  host->registerPluginWithPluginName(handler, "HandleOpenURL");
  auto view = std::static_pointer_cast<twk::HeadlessWebView>(engine->webView());

  // No plug-in decides navigations: the engine refuses the link and passes it on.
  auto decision = view->decidePolicy({twk::URLRequest{url("myapp://item/7")}, twk::NavigationType::LinkActivated,
                                      twk::NavigationTarget::ExistingFrame});
  EXPECT_EQ(decision->value, twk::NavigationActionPolicy::Cancel);
  // The handler was given the refused link and holds it, as no page has finished loading yet.
  EXPECT_EQ(handler->url(), url("myapp://item/7"));
  EXPECT_TRUE(view->evaluatedScripts().empty());

  // Finishing this first navigation is what releases the held URL.
  view->finishNavigation(view->startProvisionalNavigation());
  EXPECT_EQ(view->evaluatedScripts(), std::vector<std::string>{statementFor("myapp://item/7")});
}

}  // namespace
