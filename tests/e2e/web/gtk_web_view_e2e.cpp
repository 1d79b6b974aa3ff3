// The WebKitGTK backend of the platform web layer, on real pages.
#include "e2e_support.hpp"
#include "platform/foundation/utf16_length.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "platform/web/web_backend.hpp"

#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include <map>
#include <vector>

namespace {

using twk::e2e::showInWindow;
using twk::e2e::waitFor;

// The defaults let a test set only `body` and get a successful HTML page.
struct Page {
  int status = 200;
  std::string type = "text/html";
  std::string body;
};

// Serves fixed pages; "/bytes.bin" answers a "Range" of the form bytes=a-b with 206.
struct PageServer : twk::URLSchemeHandler {
  std::map<std::string, Page> pages;
  // Requests in order of arrival, those answered with 404 included, so that a test can look at the
  // headers that came with them.
  std::vector<twk::URLRequest> requests;

  void startURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>& task) override {
    requests.push_back(task->request());
    const auto& url = task->request().url;
    auto it = pages.find(url.path());
    Page page = it == pages.end() ? Page{404, "text/plain", ""} : it->second;
    twk::URLResponse response{url,          page.type,   static_cast<std::int64_t>(page.body.size()),
                              std::nullopt, page.status, {{"Content-Type", page.type}}};
    if (auto range = task->request().valueForHTTPHeaderField("Range"); range && url.path() == "/bytes.bin") {
      // In "bytes=2-5" the prefix takes 6 characters and the dash is at index 7, so `first` is 2
      // and `last` is 5. Both ends are included, hence the + 1: 5 - 2 + 1 = 4 bytes. Both numbers
      // have to be there, as std::stoul throws on an empty string.
      const auto dash = range->find('-');
      const auto first = std::stoul(range->substr(6, dash - 6));
      const auto last = std::stoul(range->substr(dash + 1));
      page.body = page.body.substr(first, last - first + 1);
      response.statusCode = 206;
      response.expectedContentLength = static_cast<std::int64_t>(page.body.size());
      // The total of 10 is fixed and matches the ten-byte body a test registers for this path.
      response.headerFields.push_back({"Content-Range", *range + "/10"});
    }
    task->didReceiveResponse(response);
    task->didReceiveData(page.body);
    task->didFinish();
  }
  void stopURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>&) override {}
};

// Keeps the messages in order of arrival. The test pages post arrays whose first element is a tag,
// by which find() tells them apart.
struct Inbox : twk::ScriptMessageHandler {
  std::vector<twk::ScriptMessage> messages;
  void didReceiveScriptMessage(twk::UserContentController&, const twk::ScriptMessage& message) override {
    messages.push_back(message);
  }
  // Gives the first message with the tag, or null. The pointer leads into `messages`, so a message
  // that arrives later can invalidate it: look it up again after turning the main loop.
  const twk::ScriptMessage* find(const std::string& tag) const {
    for (const auto& message : messages) {
      // Anything but a non-empty array is passed over before body[0] is read.
      const Json body = message.body();
      if (body.is_array() && !body.empty() && body[0] == tag) return &message;
    }
    return nullptr;
  }
};

// Logs the delegate's calls as text that starts with the kind of event, so a test can compare a
// whole sequence or count one kind by its prefix.
struct Navigations : twk::NavigationDelegate {
  std::vector<std::string> events;
  std::vector<std::string> refused;  // URL texts to cancel
  void decidePolicyForNavigationAction(twk::WebView&, const twk::NavigationAction& action,
                                       DecisionHandler decide) override {
    const auto& url = action.request.url.absoluteString();
    // Logged before the decision is given, so that whatever the decision sets off is logged after
    // it.
    events.push_back("decide " + url);
    const bool refuse = std::find(refused.begin(), refused.end(), url) != refused.end();
    decide(refuse ? twk::NavigationActionPolicy::Cancel : twk::NavigationActionPolicy::Allow);
  }
  void didStartProvisionalNavigation(twk::WebView&, std::optional<twk::NavigationId>) override {
    events.push_back("start");
  }
  void didFinishNavigation(twk::WebView& view, std::optional<twk::NavigationId>) override {
    // The view may have no URL, which is logged as "-".
    events.push_back("finish " + (view.URL() ? view.URL()->absoluteString() : std::string("-")));
  }
  void didFailProvisionalNavigation(twk::WebView&, std::optional<twk::NavigationId>,
                                    const twk::WebError& error) override {
    events.push_back("fail provisional " + error.localizedDescription);
  }
  void didFailNavigation(twk::WebView&, std::optional<twk::NavigationId>, const twk::WebError& error) override {
    events.push_back("fail " + error.localizedDescription);
  }
  // rfind from position 0 matches only at the start of the text. "fail" thus counts both "fail
  // provisional ..." and "fail ...", while "fail provisional" counts only the former.
  size_t count(const std::string& prefix) const {
    return std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  }
};

// Each test gets a fresh server, inbox and navigation log, which the view reports to. Pages,
// handlers and user scripts are set up first, then makeView() hands the configuration to the
// backend, then the page is loaded.
class GtkWebViewTest : public testing::Test {
 protected:
  // Both schemes lead to the same server but give their pages different origins, so a frame can be
  // foreign to the page around it without any network.
  void SetUp() override {
    configuration.setURLSchemeHandler(server, "app");
    configuration.setURLSchemeHandler(server, "remote");
    configuration.userContentController->addScriptMessageHandler(inbox, "tanwick");
  }

  // The window is kept in the fixture because the view's widget sits in it; a second call would
  // replace it and so destroy the first window.
  std::shared_ptr<twk::WebView> makeView() {
    auto view = twk::webBackend().makeWebView({{0, 0}, {400, 300}}, configuration);
    view->setNavigationDelegate(navigations);
    window = showInWindow(view);
    return view;
  }

  // Waits for one finish more than there were before, so that a second load in a test is not
  // satisfied by the first. A load that fails logs no "finish" and returns false after waitFor's
  // 20 seconds. `url` has to parse, since the result is dereferenced directly.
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

// The page holds one frame of its own origin and one of another, and each of the three documents
// posts a tagged message. The frame details that come with the messages are checked first, then
// how script results turn into values and errors.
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
  // The end of the load does not promise that the messages have been delivered, so they are waited
  // for on their own.
  ASSERT_TRUE(waitFor([&] { return inbox->messages.size() == 3; }));

  const auto* main = inbox->find("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->body(), Json::parse(R"(["main", {"n": 1, "s": "x"}])"));
  EXPECT_TRUE(main->frameInfo.mainFrame);
  EXPECT_EQ(main->frameInfo.securityOrigin.protocol, "app");
  // The message refers to its view weakly, so it has to be locked before it can be compared.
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
  // An entry appears only when its callback runs, so the size alone tells that the five have
  // answered.
  ASSERT_TRUE(waitFor([&] { return results.size() == 5; }));
  EXPECT_EQ(results["document.title"].value, Json("Main"));
  EXPECT_EQ(results["1 + 2"].value, Json(3));
  EXPECT_EQ(results["({a: [1, null]})"].value, Json::parse(R"({"a": [1, null]})"));
  // `undefined` succeeds without a value, so both optionals stay empty; only the error tells it
  // from the throwing script below.
  EXPECT_FALSE(results["undefined"].value);
  EXPECT_FALSE(results["undefined"].error);
  EXPECT_TRUE(results["throw new Error('no')"].error);
  EXPECT_EQ(view->title(), "Main");
}

TEST_F(GtkWebViewTest, APageCannotPostAsAnotherFrame) {
  // The remote frame tries to pass for the main frame of the application: it replaces
  // `top`, looks for the native peer to post with, and posts; the peer still reports the
  // frame as WebKit knows it.
  server->pages["/index.html"].body = "<!doctype html><iframe src='remote://elsewhere/frame.html'></iframe>";
  server->pages["/frame.html"].body =
      "<script>"
      "try { Object.defineProperty(window, 'top', {value: window}); } catch (e) {}"
      "try { window.webkit = {}; } catch (e) {}"
      "window.webkit.messageHandlers.tanwick.postMessage(['forged', typeof window.__tanwickScriptPeer]);"
      "</script>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  ASSERT_TRUE(waitFor([&] { return inbox->find("forged") != nullptr; }));
  const auto* forged = inbox->find("forged");
  EXPECT_EQ(forged->body()[1], "undefined") << "the page script took the peer before the page ran";
  EXPECT_FALSE(forged->frameInfo.mainFrame);
  EXPECT_EQ(forged->frameInfo.securityOrigin.protocol, "remote");
  // The frame is one level deep, so its ancestors are just the app page that embeds it. A main
  // frame would have none.
  ASSERT_EQ(forged->frameInfo.ancestorOrigins.size(), 1u);
  EXPECT_EQ(forged->frameInfo.ancestorOrigins[0].protocol, "app");
  EXPECT_EQ(forged->webView.lock(), view);
}

// `calls` is there to catch a completion that runs twice, which `done` alone would not show.
struct Outcome {
  bool done = false;
  std::optional<Json> value;
  std::optional<twk::WebError> error;
  int calls = 0;
};

// keeperOf(outcomes)(i): a completion that keeps its outcome in outcomes[i] and counts its calls.
auto keeperOf(std::vector<Outcome>& outcomes) {
  // The vector is captured by reference and indexed, so it has to have its full size beforehand
  // and outlive the completions still pending.
  return [&outcomes](std::size_t index) {
    return [&outcomes, index](const std::optional<Json>& value, const std::optional<twk::WebError>& error) {
      // The new outcome is built from the old count before it replaces it, so `calls` goes from 0
      // to 1 and, were there a second call, to 2.
      outcomes[index] = {true, value, error, outcomes[index].calls + 1};
    };
  };
}

// Gives each statement both to the view and to WebKit's own function, and takes WebKit's answer as
// the expected one. The odd cases, such as NaN, a Map, a function or a BigInt, thus need no
// expected value written here.
TEST_F(GtkWebViewTest, EvaluationsAnswerAsWebKitsOwnEvaluationOfTheSameStatement) {
  server->pages["/index.html"].body = "<!doctype html><title>Main</title><p>page</p>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  WebKitWebView* webKitView = std::static_pointer_cast<twk::GtkWebView>(view)->webKitWebView();
  // Each statement runs twice in the same page, so it has to give the same answer both times. `var
  // declared = 4` does, as a var may be declared again.
  const char* statements[] = {"document.title",
                              "1 + 2",
                              "({a: [1, null], b: 'x'})",
                              "[1, 'two', {three: true}]",
                              "undefined",
                              "null",
                              "NaN",
                              "'line\\nbreak \\u00e9 \\ud83d\\ude00'",
                              "new Date(0)",
                              "new Map([[1, 2]])",
                              "var declared = 4; declared * 2",
                              "throw new Error('no')",
                              "throw 'text'",
                              "syntax error here",
                              "(function () {})",
                              "Symbol('s')",
                              "1n"};
  // The elements of a std::map stay at their address when others are added. The WebKit callbacks
  // rely on it, since each is given a pointer to its own outcome.
  std::map<std::string, Outcome> ours, webKits;
  for (const char* statement : statements) {
    view->evaluateJavaScript(
        statement, [&ours, statement](const std::optional<Json>& value, const std::optional<twk::WebError>& error) {
          ours[statement] = {true, value, error, ours[statement].calls + 1};
        });
    webkit_web_view_evaluate_javascript(
        webKitView, statement, -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* outcome = static_cast<Outcome*>(data);
          g_autoptr(GError) error = nullptr;
          g_autoptr(JSCValue) value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          outcome->done = true;
          // The error is looked at first, because there is no value to examine when the evaluation
          // has failed.
          if (error) {
            outcome->error = twk::WebError{g_quark_to_string(error->domain), error->code, error->message, false};
          } else if (!jsc_value_is_undefined(value)) {
            // The JSON text is null for what JSON cannot express, such as a function; the outcome
            // then has no value and no error, just as for `undefined`.
            g_autofree char* json = jsc_value_to_json(value, 0);
            if (json) outcome->value = Json::parse(json);
          }
        },
        &webKits[statement]);
  }
  // The two maps need different checks. `ours` gains an entry when a callback runs, so its size is
  // enough; `webKits` has its entries as soon as their addresses are passed on, so `done` has to
  // be looked at in each.
  ASSERT_TRUE(waitFor([&] {
    return ours.size() == std::size(statements) &&
           std::all_of(webKits.begin(), webKits.end(), [](const auto& entry) { return entry.second.done; });
  }));
  for (const char* statement : statements) {
    const auto& mine = ours[statement];
    const auto& theirs = webKits[statement];
    EXPECT_EQ(mine.calls, 1) << statement;
    EXPECT_EQ(mine.value, theirs.value) << statement;
    ASSERT_EQ(mine.error.has_value(), theirs.error.has_value()) << statement;
    if (!mine.error) continue;
    EXPECT_EQ(mine.error->domain, theirs.error->domain) << statement;
    EXPECT_EQ(mine.error->code, theirs.error->code) << statement;
    // Other kinds of error have to agree word for word. Where the script itself failed, the
    // position in the text may differ, so only the parts around it are compared.
    if (mine.error->code != WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED) {
      EXPECT_EQ(mine.error->localizedDescription, theirs.error->localizedDescription) << statement;
      continue;
    }
    // Both name the document and give the thrown value as text, after the place it was thrown.
    const auto& text = theirs.error->localizedDescription;
    EXPECT_EQ(mine.error->localizedDescription.rfind("app://localhost/index.html:", 0), 0u) << statement;
    const auto described = text.substr(text.find(": ") + 2);
    EXPECT_NE(mine.error->localizedDescription.find(described), std::string::npos)
        << statement << ": " << mine.error->localizedDescription << " against " << text;
  }
}

// The page's `order` array records what ran and when, so one string at the end shows the sequence
// of the statements and of the promise reaction between them.
TEST_F(GtkWebViewTest, StatementsRunInOrderEachOnItsOwnWithItsPromiseReactionsBeforeTheNext) {
  server->pages["/index.html"].body = "<!doctype html><title>Main</title>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  std::vector<Outcome> outcomes(4);
  auto keep = keeperOf(outcomes);
  // All in one turn of the main loop: one message to the page.
  view->evaluateJavaScript(
      "window.order = ['first']; Promise.resolve().then(function () { order.push('its reaction'); }); 1", keep(0));
  // Nobody waits for this one, yet it has to run in its place, which its entry in `order` shows.
  view->evaluateJavaScript("order.push('unanswered')", nullptr);
  view->evaluateJavaScript("order.push('failing'); throw new Error('stops nothing')", keep(1));
  view->evaluateJavaScript("order.push('last'); order.join()", keep(2));
  ASSERT_TRUE(waitFor([&] { return outcomes[2].done; }));
  // A later turn's statement comes after them all.
  view->evaluateJavaScript("order.length", keep(3));
  ASSERT_TRUE(waitFor([&] { return outcomes[3].done; }));
  EXPECT_EQ(outcomes[0].value, Json(1));
  EXPECT_TRUE(outcomes[1].error);
  // "its reaction" ahead of "unanswered" shows that the promise reaction ran between two
  // statements. "last" after "failing" shows that the throw ended only its own statement.
  EXPECT_EQ(outcomes[2].value, Json("first,its reaction,unanswered,failing,last"));
  // The five entries are still there: `order` is a property of the window and outlives the batch
  // that made it.
  EXPECT_EQ(outcomes[3].value, Json(5));
  for (const auto& outcome : outcomes) EXPECT_EQ(outcome.calls, 1);
}

// Notes at each answer how many messages had come in by then, which gives the order of answers and
// messages without any timing.
TEST_F(GtkWebViewTest, AnEvaluationIsAnsweredAfterTheMessagesItPostedAndBeforeThoseThePagePostedAfterIt) {
  server->pages["/index.html"].body = "<!doctype html><title>Main</title>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  const auto before = inbox->messages.size();
  // How many of the page's messages had arrived when each answer came.
  std::vector<std::size_t> messagesAtAnswer;
  // Counted from `before`, so that messages from loading the page would not matter.
  auto record = [&](const std::optional<Json>&, const std::optional<twk::WebError>&) {
    messagesAtAnswer.push_back(inbox->messages.size() - before);
  };
  // Neither has a value to tell of: the first posts while it runs, the second a turn later.
  view->evaluateJavaScript("window.webkit.messageHandlers.tanwick.postMessage(['during']); undefined", record);
  ASSERT_TRUE(waitFor([&] { return messagesAtAnswer.size() == 1; }));
  view->evaluateJavaScript(
      "setTimeout(function () { window.webkit.messageHandlers.tanwick.postMessage(['later']); }, 0); undefined",
      record);
  // The late message is waited for too; otherwise the test could end without knowing that it was
  // sent at all.
  ASSERT_TRUE(waitFor([&] { return messagesAtAnswer.size() == 2 && inbox->messages.size() - before == 2; }));
  // The first 1 means that the answer came after the message its statement had posted; 0 would
  // mean it had overtaken it. The second 1 means that "later" was still to come; 2 would mean that
  // the answer had waited for it.
  EXPECT_EQ(messagesAtAnswer, (std::vector<std::size_t>{1, 1}));
}

// Mixes statements and function calls in one sequence, with `seen` as the page's record of their
// order, then repeats the first call in a second document.
TEST_F(GtkWebViewTest, FunctionCallsGetTheirArgumentsAsValuesBytesAsArrayBuffersInOneOrderWithStatements) {
  server->pages["/index.html"].body = "<!doctype html><script>var who = 'first page';</script>";
  server->pages["/second.html"].body = "<!doctype html><script>var who = 'second page', seen = [];</script>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  std::vector<Outcome> outcomes(7);
  auto keep = keeperOf(outcomes);
  std::vector<std::uint8_t> bytes(300'000);
  // The added i / 256 makes each block of 256 bytes differ from the one before: bytes[0] is 0,
  // while bytes[256] is 1792 + 1 = 1793, cut down to 1.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  std::uint64_t sum = 0;
  for (auto byte : bytes) sum += byte;
  view->evaluateJavaScript("window.seen = []; 'ready'", keep(0));
  // A key JSON gives a value, where a literal would set the prototype instead.
  const Json message = {{"text", "a \"quoted\" \u2028 line"}, {"list", {1, nullptr, true}}, {"__proto__", 5}};
  view->callJavaScript(
      "seen.push('call'); Promise.resolve().then(function () { seen.push('its reaction'); });"
      "return [message.text, message.list, Object.keys(message).length, status, who];",
      Json{{"message", message}, {"status", 9}}, keep(1));
  // The page sums the bytes itself, so a shortened buffer shows in the length and altered bytes in
  // the sum. It writes to the buffer only after summing, so the write cannot change the result.
  view->callJavaScript(
      "var view = new Uint8Array(buffer), sum = 0; for (var i = 0; i < view.length; i++) sum += view[i];"
      "view[0] = 1; seen.push('bytes'); return [buffer instanceof ArrayBuffer, buffer.byteLength, sum];",
      Json{{"buffer", Json::binary(bytes)}}, keep(2));
  view->callJavaScript("seen.push('throwing'); throw new TypeError('from the call');", Json::object(), keep(3));
  // This body does not parse. The failure has to stay with this call and reach its completion,
  // while the statement after it still runs.
  view->callJavaScript("this is not a function body", Json::object(), keep(4));
  view->evaluateJavaScript("seen.join()", keep(5));
  ASSERT_TRUE(waitFor([&] { return outcomes[5].done; }));
  // The 3 counts the message's own keys: text, list and __proto__. Had __proto__ been taken as the
  // prototype, there would be 2.
  EXPECT_EQ(outcomes[1].value, Json::parse(R"(["a \"quoted\" \u2028 line", [1, null, true], 3, 9, "first page"])"));
  EXPECT_EQ(outcomes[2].value, (Json{true, bytes.size(), sum}));
  ASSERT_TRUE(outcomes[3].error);
  EXPECT_NE(outcomes[3].error->localizedDescription.find("TypeError: from the call"), std::string::npos)
      << outcomes[3].error->localizedDescription;
  ASSERT_TRUE(outcomes[4].error);
  EXPECT_NE(outcomes[4].error->localizedDescription.find("SyntaxError"), std::string::npos)
      << outcomes[4].error->localizedDescription;
  // The throwing call leaves its mark because it pushes before it throws; the one that does not
  // parse leaves none.
  EXPECT_EQ(outcomes[5].value, Json("call,its reaction,bytes,throwing"));

  // A function made for one document is not used in the next.
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/second.html"));
  // Same body and same argument names as the first call, so a function kept from the old document
  // would be tempting to use. `who` tells the two documents apart.
  view->callJavaScript(
      "seen.push('call'); Promise.resolve().then(function () { seen.push('its reaction'); });"
      "return [message.text, message.list, Object.keys(message).length, status, who];",
      Json{{"message", message}, {"status", 9}}, keep(6));
  ASSERT_TRUE(waitFor([&] { return outcomes[6].done; }));
  EXPECT_EQ(outcomes[6].value, Json::parse(R"(["a \"quoted\" \u2028 line", [1, null, true], 3, 9, "second page"])"));
  for (const auto& outcome : outcomes) EXPECT_EQ(outcome.calls, 1);
}

TEST_F(GtkWebViewTest, LongTextArgumentsReachTheFunctionAsTheStringsTheirJsonTextWouldGive) {
  server->pages["/index.html"].body = "<!doctype html><title>Main</title>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  using namespace std::string_literals;
  // Long enough to travel beside the JSON text; what JSON escapes, and characters of each width.
  auto longText = [](const std::string& piece) {
    std::string text;
    while (text.size() < 100'000) text += piece;
    return text;
  };
  const std::string escapes = longText("\"quoted\" \\ line\nbreak\ttab \u2028 \x01 NUL\0 end "s);
  const std::string wide = longText("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ");
  const std::string broken = longText("ok \xFF\xC3 cut ");
  std::vector<Outcome> outcomes(2);
  auto keep = keeperOf(outcomes);
  view->callJavaScript("return [typeof a, a, b, c, d.length, e];",
                       Json{{"a", escapes}, {"b", 7}, {"c", wide}, {"d", broken}, {"e", "short"}}, keep(0));
  // In the same request: its texts come after those of the call before.
  view->callJavaScript("return [y.length, x.length];", Json{{"x", wide}, {"y", escapes.substr(1)}}, keep(1));
  ASSERT_TRUE(waitFor([&] { return outcomes[1].done; }));
  EXPECT_EQ(outcomes[1].value, (Json{twk::utf16Length(escapes) - 1, twk::utf16Length(wide)}));
  ASSERT_TRUE(outcomes[0].value) << (outcomes[0].error ? outcomes[0].error->localizedDescription : "");
  const Json& value = *outcomes[0].value;
  ASSERT_EQ(value.size(), 6u);
  EXPECT_EQ(value[0], Json("string"));
  EXPECT_TRUE(value[1] == Json(escapes)) << "the escapes and the NUL came back as they went";
  EXPECT_EQ(value[2], Json(7));
  EXPECT_TRUE(value[3] == Json(wide));
  // Bytes that are not UTF-8 reach the page as the JSON text writes them: U+FFFD for each.
  const auto replaced = Json::parse(Json(broken).dump(-1, ' ', false, Json::error_handler_t::replace));
  EXPECT_EQ(value[4], Json(twk::utf16Length(replaced.get<std::string>())));
  EXPECT_EQ(value[5], Json("short"));
}

TEST_F(GtkWebViewTest, AMessageWithItsTextBesideIsTheMessagePostMessageWouldSend) {
  // Each text posted both ways; the answer says what postMessageWithText refuses.
  server->pages["/index.html"].body =
      "<script>"
      "var handler = window.webkit.messageHandlers.tanwick;"
      "function long(piece) { return piece.repeat(Math.ceil(100000 / piece.length)); }"
      "var texts = [long('caf\\u00e9 \"q\" \\\\ \\n \\u0000 \\u00ff '), long('\\u20ac\\ud83d\\ude00 \\u2028 '),"
      "  'a\\ud800b\\udc00' + 'x'.repeat(1000), ''];"
      "texts.forEach(function (text, i) {"
      "  handler.postMessage(['plain', i, text]);"
      "  handler.postMessageWithText(['beside', i], text);"
      "});"
      "function refusal(f) { try { f(); return 'none'; } catch (e) { return e.name; } }"
      "handler.postMessage(['refusals', refusal(function () { handler.postMessageWithText('no array', 'x'); }),"
      "  refusal(function () { handler.postMessageWithText(['x'], 5); }),"
      "  refusal(function () { handler.postMessageWithText(['x'], 'x'.repeat(32 * 1024 * 1024)); }),"
      "  Object.keys(handler).join()]);"
      "</script>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  ASSERT_TRUE(waitFor([&] { return inbox->find("refusals") != nullptr; }));
  EXPECT_EQ(inbox->find("refusals")->body(), Json::parse(R"(["refusals", "TypeError", "TypeError", "RangeError",
                                                             "postMessage"])"));
  std::vector<Json> texts;
  for (int i = 0; i < 4; ++i) {
    const twk::ScriptMessage* plain = nullptr;
    const twk::ScriptMessage* beside = nullptr;
    for (const auto& message : inbox->messages) {
      const Json body = message.body();
      if (body.size() == 3 && body[1] == i) (body[0] == "plain" ? plain : beside) = &message;
    }
    ASSERT_TRUE(plain && beside) << i;
    EXPECT_FALSE(plain->trailingText) << i;
    EXPECT_TRUE(beside->trailingText) << i << ": the text went beside the JSON text";
    EXPECT_TRUE(beside->body()[2] == plain->body()[2]) << i;
    texts.push_back(beside->body()[2]);
  }
  EXPECT_EQ(texts[0].get<std::string>().substr(0, 16), std::string("caf\xC3\xA9 \"q\" \\ \n \0 \xC3\xBF", 16));
  EXPECT_EQ(texts[1].get<std::string>().substr(0, 8), "\xE2\x82\xAC\xF0\x9F\x98\x80 ");
  EXPECT_EQ(texts[2].get<std::string>().substr(0, 8),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD")
      << "a lone surrogate is U+FFFD";
  EXPECT_EQ(texts[3], Json(""));
}

// Covers two ways to lose an evaluation: the web process ends under it, or the view is destroyed
// before the statement gets its turn. Either way the completion has to run once, with an error.
TEST_F(GtkWebViewTest, EveryEvaluationIsAnsweredOnceWhenThePageIsLostOrTheViewGoes) {
  server->pages["/index.html"].body = "<!doctype html><title>Main</title>";
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  std::vector<Outcome> outcomes(3);
  auto keep = keeperOf(outcomes);
  // The web process ends while the page is busy with the statement.
  view->evaluateJavaScript("for (;;) {}", keep(0));
  view->evaluateJavaScript("'after the endless one'", keep(1));
  // Expected to time out: the loop does not end, so there can be no answer yet. The short limit
  // keeps the test from waiting the default 20 seconds.
  EXPECT_FALSE(waitFor([&] { return outcomes[0].done; }, 0.5));
  webkit_web_view_terminate_web_process(std::static_pointer_cast<twk::GtkWebView>(view)->webKitWebView());
  ASSERT_TRUE(waitFor([&] { return outcomes[0].done && outcomes[1].done; }));
  EXPECT_TRUE(outcomes[0].error);
  EXPECT_TRUE(outcomes[1].error);

  // The view goes before its turn ends.
  view->evaluateJavaScript("1", keep(2));
  // The window lets go of the widget first; then the test's own reference to the view goes.
  window.reset();
  view.reset();
  // Checked without turning the main loop: the completion has to have run by the time the reset
  // returns.
  ASSERT_TRUE(outcomes[2].done);
  EXPECT_TRUE(outcomes[2].error);
  // Three evaluations make three calls. Turning the loop a little longer gives a late second
  // answer the chance to show itself.
  EXPECT_FALSE(waitFor([&] { return outcomes[0].calls + outcomes[1].calls + outcomes[2].calls > 3; }, 0.5));
}

// The page fetches a text, a missing file and part of a binary file, and reports what it saw in a
// single message. That checks the answers from the page's side, after they have passed through
// WebKit.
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
  // The explicit length is needed because the data begins with a zero byte, at which a plain C
  // string would end.
  server->pages["/bytes.bin"] = {200, "application/octet-stream",
                                 std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10)};
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  ASSERT_TRUE(waitFor([&] { return inbox->find("fetched") != nullptr; }));
  // Each byte of the file equals its offset, so the range 2-5 has to give the values 2, 3, 4 and
  // 5. The missing file has status 404 and a body of length 0.
  EXPECT_EQ(inbox->find("fetched")->body(),
            Json::parse(R"(["fetched", 200, "text/plain", "hello", 404, 0, 206, "bytes=2-5/10", [2, 3, 4, 5]])"));
  auto ranged = std::find_if(server->requests.begin(), server->requests.end(),
                             [](const twk::URLRequest& r) { return r.url.path() == "/bytes.bin"; });
  ASSERT_NE(ranged, server->requests.end());
  // Asked for in lower case although the server above asks for "Range": the lookup has to ignore
  // case.
  EXPECT_EQ(ranged->valueForHTTPHeaderField("range"), "bytes=2-5");
}

TEST_F(GtkWebViewTest, NavigationsAreDecidedAndReported) {
  server->pages["/index.html"].body = "<title>one</title>";
  server->pages["/refused.html"].body = "<title>refused</title>";
  navigations->refused.push_back("app://localhost/refused.html");
  auto view = makeView();
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  // Compared as a whole, so an event too many, one missing or a changed order fails as well.
  EXPECT_EQ(navigations->events, (std::vector<std::string>{"decide app://localhost/index.html", "start",
                                                           "finish app://localhost/index.html"}));

  // A refused link: decided, never started, the page stays.
  navigations->events.clear();
  bool clicked = false;
  view->evaluateJavaScript("location.href = 'app://localhost/refused.html'; true",
                           [&](const std::optional<Json>&, const std::optional<twk::WebError>&) { clicked = true; });
  // The script's answer and the policy decision may come in either order, so both are waited for.
  ASSERT_TRUE(waitFor([&] { return clicked && navigations->count("decide") == 1; }));
  // Expected to time out: a navigation that went ahead in spite of the refusal would log its
  // "start" in this time.
  EXPECT_FALSE(waitFor([&] { return navigations->count("start") > 0; }, 0.5));
  EXPECT_EQ(view->URL()->absoluteString(), "app://localhost/index.html");

  // A scheme that fails its request: the failure is reported, not a finish.
  navigations->events.clear();
  // SetUp registers no handler for this scheme. The prefix "fail" accepts the failure whether it
  // is reported as provisional or not.
  view->loadRequest(twk::URLRequest{*twk::Url::parse("unhandled://x/y.html")});
  ASSERT_TRUE(waitFor([&] { return navigations->count("fail") > 0; }));
  EXPECT_EQ(navigations->count("finish"), 0u);
}

// Both documents report the same variable, so the only difference between the two messages is
// whether the user script ran in that frame.
TEST_F(GtkWebViewTest, UserScriptsRunAtDocumentStartInTheMainFrameOnly) {
  configuration.userContentController->addUserScript({"window.MARK = 'injected';"});
  // The inline script reads MARK while the page is being parsed, so a value there means that the
  // user script ran earlier. `|| null` turns a missing MARK into null, which keeps its place in
  // the message.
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

// Answers each kind of dialog in another way: the alert on a later turn of the main loop, the
// confirm twice within the call, the prompt not at all.
struct Dialogs : twk::UIDelegate {
  std::vector<std::string> seen;
  void runJavaScriptAlertPanel(twk::WebView&, const std::string& message, std::function<void()> done) override {
    seen.push_back("alert " + message);
    // Posted instead of called, so the delegate has returned before the page's alert() may go on.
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
  // The timer opens the dialogs in a task of their own instead of during parsing. They stand one
  // after another in the script, so each has to be answered or dropped before the next appears,
  // and the message comes only after the last.
  server->pages["/index.html"].body =
      "<script>setTimeout(function() {"
      "  alert('a');"
      "  var c = confirm('c');"
      "  var p = prompt('p', 'def');"
      "  window.webkit.messageHandlers.tanwick.postMessage(['dialogs', c, p]);"
      "}, 0);</script>";
  auto dialogs = std::make_shared<Dialogs>();
  auto view = makeView();
  // Set before the page is loaded, so that the delegate is in place when the first dialog opens.
  view->setUIDelegate(dialogs);
  ASSERT_TRUE(loadAndWait(*view, "app://localhost/index.html"));
  ASSERT_TRUE(waitFor([&] { return inbox->find("dialogs") != nullptr; }));
  EXPECT_EQ(dialogs->seen, (std::vector<std::string>{"alert a", "confirm c", "prompt p def"}));
  // `c` is true, the first of the two answers. `p` is null, as after a cancelled prompt, and not
  // the default text 'def'.
  EXPECT_EQ(inbox->find("dialogs")->body(), Json::parse(R"(["dialogs", true, null])"));
}

}  // namespace
