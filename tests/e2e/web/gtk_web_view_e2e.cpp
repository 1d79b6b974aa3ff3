// The WebKitGTK backend of the platform web layer, on real pages.
#include "e2e_support.hpp"
#include "platform/web/web_backend.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using twk::e2e::showInWindow;
using twk::e2e::waitFor;

struct Page {
  int status = 200;
  std::string type = "text/html";
  std::string body;
};

// Serves fixed pages; "/bytes.bin" answers a "Range" of the form bytes=a-b with 206.
struct PageServer : twk::URLSchemeHandler {
  std::map<std::string, Page> pages;
  std::vector<twk::URLRequest> requests;

  void startURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>& task) override {
    requests.push_back(task->request());
    const auto& url = task->request().url;
    auto it = pages.find(url.path());
    Page page = it == pages.end() ? Page{404, "text/plain", ""} : it->second;
    twk::URLResponse response{url,          page.type,   static_cast<std::int64_t>(page.body.size()),
                              std::nullopt, page.status, {{"Content-Type", page.type}}};
    if (auto range = task->request().valueForHTTPHeaderField("Range"); range && url.path() == "/bytes.bin") {
      const auto dash = range->find('-');
      const auto first = std::stoul(range->substr(6, dash - 6));
      const auto last = std::stoul(range->substr(dash + 1));
      page.body = page.body.substr(first, last - first + 1);
      response.statusCode = 206;
      response.expectedContentLength = static_cast<std::int64_t>(page.body.size());
      response.headerFields.push_back({"Content-Range", *range + "/10"});
    }
    task->didReceiveResponse(response);
    task->didReceiveData(page.body);
    task->didFinish();
  }
  void stopURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>&) override {}
};

struct Inbox : twk::ScriptMessageHandler {
  std::vector<twk::ScriptMessage> messages;
  void didReceiveScriptMessage(twk::UserContentController&, const twk::ScriptMessage& message) override {
    messages.push_back(message);
  }
  const twk::ScriptMessage* find(const std::string& tag) const {
    for (const auto& message : messages) {
      const Json body = message.body();
      if (body.is_array() && !body.empty() && body[0] == tag) return &message;
    }
    return nullptr;
  }
};

struct Navigations : twk::NavigationDelegate {
  std::vector<std::string> events;
  std::vector<std::string> refused;  // URL texts to cancel
  void decidePolicyForNavigationAction(twk::WebView&, const twk::NavigationAction& action,
                                       DecisionHandler decide) override {
    const auto& url = action.request.url.absoluteString();
    events.push_back("decide " + url);
    const bool refuse = std::find(refused.begin(), refused.end(), url) != refused.end();
    decide(refuse ? twk::NavigationActionPolicy::Cancel : twk::NavigationActionPolicy::Allow);
  }
  void didStartProvisionalNavigation(twk::WebView&, std::optional<twk::NavigationId>) override {
    events.push_back("start");
  }
  void didFinishNavigation(twk::WebView& view, std::optional<twk::NavigationId>) override {
    events.push_back("finish " + (view.URL() ? view.URL()->absoluteString() : std::string("-")));
  }
  void didFailProvisionalNavigation(twk::WebView&, std::optional<twk::NavigationId>,
                                    const twk::WebError& error) override {
    events.push_back("fail provisional " + error.localizedDescription);
  }
  void didFailNavigation(twk::WebView&, std::optional<twk::NavigationId>, const twk::WebError& error) override {
    events.push_back("fail " + error.localizedDescription);
  }
  size_t count(const std::string& prefix) const {
    return std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  }
};

class GtkWebViewTest : public testing::Test {
 protected:
  void SetUp() override {
    configuration.setURLSchemeHandler(server, "app");
    configuration.setURLSchemeHandler(server, "remote");
    configuration.userContentController->addScriptMessageHandler(inbox, "tanwick");
  }

  std::shared_ptr<twk::WebView> makeView() {
    auto view = twk::webBackend().makeWebView({{0, 0}, {400, 300}}, configuration);
    view->setNavigationDelegate(navigations);
    window = showInWindow(view);
    return view;
  }

  bool loadAndWait(twk::WebView& view, const std::string& url) {
    const auto finished = navigations->count("finish");
    view.loadRequest(twk::URLRequest{*twk::Url::parse(url)});
    return waitFor([&] { return navigations->count("finish") > finished; });
  }

  std::shared_ptr<PageServer> server = std::make_shared<PageServer>();
  std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
  std::shared_ptr<Navigations> navigations = std::make_shared<Navigations>();
  twk::WebViewConfiguration configuration;
  std::shared_ptr<GtkWindow> window;
};

TEST_F(GtkWebViewTest, MessagesCarryTheFrameTheyCameFromAndEvaluationsReturnValues) {
  server->pages["/index.html"].body =
      "<!doctype html><title>Main</title><iframe src='app://localhost/own.html'></iframe>"
      "<iframe src='remote://elsewhere/frame.html'></iframe>"
      "<script>window.webkit.messageHandlers.tanwick.postMessage(['main', {n: 1, s: 'x'}]);</script>";
  server->pages["/own.html"].body = "<script>window.webkit.messageHandlers.tanwick.postMessage(['own']);</script>";
  server->pages["/frame.html"].body =
      "<script>window.webkit.messageHandlers.tanwick.postMessage(['remote', location.href]);</script>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  ASSERT_TRUE(waitFor([&] { return inbox->messages.size() == 3; }));

  const auto* main = inbox->find("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->body(), Json::parse(R"(["main", {"n": 1, "s": "x"}])"));
  EXPECT_TRUE(main->frameInfo.mainFrame);
  EXPECT_EQ(main->frameInfo.securityOrigin.protocol, "app");
  EXPECT_EQ(main->webView.lock(), view);

  const auto* own = inbox->find("own");
  ASSERT_TRUE(own);
  EXPECT_FALSE(own->frameInfo.mainFrame);
  EXPECT_EQ(own->frameInfo.securityOrigin.protocol, "app");
  EXPECT_EQ(own->frameInfo.url->absoluteString(), "app://localhost/own.html");

  const auto* remote = inbox->find("remote");
  ASSERT_TRUE(remote);
  EXPECT_FALSE(remote->frameInfo.mainFrame);
  EXPECT_EQ(remote->frameInfo.securityOrigin.protocol, "remote");
  EXPECT_EQ(remote->frameInfo.securityOrigin.host, "elsewhere");

  struct Result {
    bool done = false;
    std::optional<Json> value;
    std::optional<twk::WebError> error;
  };
  std::map<std::string, Result> results;
  for (const char* script : {"document.title", "1 + 2", "({a: [1, null]})", "undefined", "throw new Error('no')"}) {
    view->evaluateJavaScript(
        script, [&results, script](const std::optional<Json>& value, const std::optional<twk::WebError>& error) {
          results[script] = {true, value, error};
        });
  }
  ASSERT_TRUE(waitFor([&] { return results.size() == 5; }));
  EXPECT_EQ(results["document.title"].value, Json("Main"));
  EXPECT_EQ(results["1 + 2"].value, Json(3));
  EXPECT_EQ(results["({a: [1, null]})"].value, Json::parse(R"({"a": [1, null]})"));
  EXPECT_FALSE(results["undefined"].value);
  EXPECT_FALSE(results["undefined"].error);
  EXPECT_TRUE(results["throw new Error('no')"].error);
  EXPECT_EQ(view->title(), "Main");
}

TEST_F(GtkWebViewTest, APageCannotPostAsAnotherFrame) {
  // The remote frame tries to pass for the main frame of the application: it replaces
  // its own stand-in and dispatches a forged event; the private world still reports
  // the frame's true location.
  server->pages["/index.html"].body = "<!doctype html><iframe src='remote://elsewhere/frame.html'></iframe>";
  server->pages["/frame.html"].body =
      "<script>"
      "try { Object.defineProperty(window, 'top', {value: window}); } catch (e) {}"
      // A body that tries to close the envelope and write its own frame, then a plain one.
      "document.dispatchEvent(new CustomEvent('tanwick-script-message', {detail: 'tanwick\\n' + "
      "'[\"injected\"]\",\"frame\":{\"mainFrame\":true,\"origin\":\"app://localhost\"},\"x\":\"'}));"
      "document.dispatchEvent(new CustomEvent('tanwick-script-message', {detail: 'tanwick\\n[\"forged\"]'}));"
      "</script>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  ASSERT_TRUE(waitFor([&] { return inbox->find("forged") != nullptr; }));
  const auto* forged = inbox->find("forged");
  EXPECT_FALSE(forged->frameInfo.mainFrame);
  EXPECT_EQ(forged->frameInfo.securityOrigin.protocol, "remote");
  // Posted first, so it would have come first: the text that is not JSON never did.
  EXPECT_EQ(inbox->find("injected"), nullptr);
}

TEST_F(GtkWebViewTest, SchemeAnswersReachThePageWithStatusHeadersAndRanges) {
  server->pages["/index.html"].body =
      "<script>"
      "async function report() {"
      "  const ok = await fetch('app://localhost/data.txt');"
      "  const missing = await fetch('app://localhost/missing.css');"
      "  const part = await fetch('app://localhost/bytes.bin', {headers: {Range: 'bytes=2-5'}});"
      "  window.webkit.messageHandlers.tanwick.postMessage(['fetched',"
      "    ok.status, ok.headers.get('Content-Type'), await ok.text(),"
      "    missing.status, (await missing.text()).length,"
      "    part.status, part.headers.get('Content-Range'), Array.from(new Uint8Array(await part.arrayBuffer()))]);"
      "}"
      "report();"
      "</script>";
  server->pages["/data.txt"] = {200, "text/plain", "hello"};
  server->pages["/bytes.bin"] = {200, "application/octet-stream",
                                 std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10)};
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  ASSERT_TRUE(waitFor([&] { return inbox->find("fetched") != nullptr; }));
  EXPECT_EQ(inbox->find("fetched")->body(),
            Json::parse(R"(["fetched", 200, "text/plain", "hello", 404, 0, 206, "bytes=2-5/10", [2, 3, 4, 5]])"));
  auto ranged = std::find_if(server->requests.begin(), server->requests.end(),
                             [](const twk::URLRequest& r) { return r.url.path() == "/bytes.bin"; });
  ASSERT_NE(ranged, server->requests.end());
  EXPECT_EQ(ranged->valueForHTTPHeaderField("range"), "bytes=2-5");
}

TEST_F(GtkWebViewTest, NavigationsAreDecidedAndReported) {
  server->pages["/index.html"].body = "<title>one</title>";
  server->pages["/refused.html"].body = "<title>refused</title>";
  navigations->refused.push_back("app://localhost/refused.html");
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  EXPECT_EQ(navigations->events, (std::vector<std::string>{"decide app://localhost/index.html", "start",
                                                           "finish app://localhost/index.html"}));

  // A refused link: decided, never started, the page stays.
  navigations->events.clear();
  bool clicked = false;
  view->evaluateJavaScript("location.href = 'app://localhost/refused.html'; true",
                           [&](const std::optional<Json>&, const std::optional<twk::WebError>&) { clicked = true; });
  ASSERT_TRUE(waitFor([&] { return clicked && navigations->count("decide") == 1; }));
  EXPECT_FALSE(waitFor([&] { return navigations->count("start") > 0; }, 0.5));
  EXPECT_EQ(view->URL()->absoluteString(), "app://localhost/index.html");

  // A scheme that fails its request: the failure is reported, not a finish.
  navigations->events.clear();
  view->loadRequest(twk::URLRequest{*twk::Url::parse("unhandled://x/y.html")});
  ASSERT_TRUE(waitFor([&] { return navigations->count("fail") > 0; }));
  EXPECT_EQ(navigations->count("finish"), 0u);
}

TEST_F(GtkWebViewTest, UserScriptsRunAtDocumentStartInTheMainFrameOnly) {
  configuration.userContentController->addUserScript({"window.MARK = 'injected';"});
  server->pages["/index.html"].body =
      "<iframe src='app://localhost/sub.html'></iframe>"
      "<script>window.webkit.messageHandlers.tanwick.postMessage(['main', window.MARK || null]);</script>";
  server->pages["/sub.html"].body =
      "<script>window.webkit.messageHandlers.tanwick.postMessage(['sub', window.MARK || null]);</script>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  ASSERT_TRUE(waitFor([&] { return inbox->find("main") && inbox->find("sub"); }));
  EXPECT_EQ(inbox->find("main")->body()[1], "injected");
  EXPECT_TRUE(inbox->find("sub")->body()[1].is_null());
}

struct Dialogs : twk::UIDelegate {
  std::vector<std::string> seen;
  void runJavaScriptAlertPanel(twk::WebView&, const std::string& message, std::function<void()> done) override {
    seen.push_back("alert " + message);
    twk::mainRunLoop().post(done);
  }
  void runJavaScriptConfirmPanel(twk::WebView&, const std::string& message, std::function<void(bool)> done) override {
    seen.push_back("confirm " + message);
    done(true);
    done(false);  // a second answer never reaches the page
  }
  void runJavaScriptTextInputPanel(twk::WebView&, const std::string& prompt, const std::optional<std::string>& text,
                                   std::function<void(std::optional<std::string>)>) override {
    seen.push_back("prompt " + prompt + " " + text.value_or("-"));
    // Dropped unanswered: the page gets null and goes on.
  }
};

TEST_F(GtkWebViewTest, DialogsWaitForTheDelegateAndAnswerOnce) {
  server->pages["/index.html"].body =
      "<script>setTimeout(function() {"
      "  alert('a');"
      "  var c = confirm('c');"
      "  var p = prompt('p', 'def');"
      "  window.webkit.messageHandlers.tanwick.postMessage(['dialogs', c, p]);"
      "}, 0);</script>";
  auto dialogs = std::make_shared<Dialogs>();
  auto view = makeView();
  view->setUIDelegate(dialogs);
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  ASSERT_TRUE(waitFor([&] { return inbox->find("dialogs") != nullptr; }));
  EXPECT_EQ(dialogs->seen, (std::vector<std::string>{"alert a", "confirm c", "prompt p def"}));
  EXPECT_EQ(inbox->find("dialogs")->body(), Json::parse(R"(["dialogs", true, null])"));
}

}  // namespace
