#pragma once
// A deterministic web view for tests: it records what the system loads and evaluates,
// answers evaluations with scripted values, and lets the test play the page and the
// web engine (navigations, script messages, dialogs, scheme requests, new windows).
#include "platform/web/web_view.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace twk {

// What reached the page through one completion or decision handler: the first answer,
// how often the handler was called, and whether the answer is the fallback given
// because the handler was dropped unanswered.
template <typename T>
struct PageAnswer {
  std::optional<T> value;
  int calls = 0;
  bool fellBack = false;
};

class HeadlessURLSchemeTask : public URLSchemeTask {
 public:
  explicit HeadlessURLSchemeTask(URLRequest request, std::string method = "GET")
      : request_(std::move(request)), method_(std::move(method)) {}

  const URLRequest& request() const override { return request_; }
  std::string HTTPMethod() const override { return method_; }
  void didReceiveResponse(const URLResponse& response) override;
  void didReceiveData(std::string_view bytes) override;
  // Reads the file's bytes at once; when it cannot, the end the handler gives becomes a
  // failure, as a web engine reading them later would make it.
  void didReceiveFile(const std::string& path, std::uint64_t offset, std::uint64_t length) override;
  void didFinish() override;
  void didFailWithError(const WebError& error) override;

  const std::optional<URLResponse>& response() const { return response_; }
  const std::string& data() const { return data_; }
  bool finished() const { return finished_; }
  const std::optional<WebError>& error() const { return error_; }
  // Calls made out of order (data before a response, anything after the end).
  int misuses() const { return misuses_; }

 private:
  bool ended() const { return finished_ || error_.has_value(); }

  URLRequest request_;
  std::string method_;
  std::optional<URLResponse> response_;
  std::string data_;
  bool unreadableFile_ = false;
  bool finished_ = false;
  std::optional<WebError> error_;
  int misuses_ = 0;
};

class HeadlessWebView : public WebView {
 public:
  struct Load {
    enum class Kind { Request, HTMLString, FileURL };
    Kind kind = Kind::Request;
    NavigationId navigation = 0;
    URLRequest request;  // the URL loaded (the base URL, or about:blank, for HTML)
    std::string html = {};
    std::optional<Url> baseURL = {};
    std::optional<Url> readAccessURL = {};
  };
  using Evaluation = std::pair<std::optional<Json>, std::optional<WebError>>;
  using Evaluator = std::function<Evaluation(const std::string& javaScript)>;

  HeadlessWebView(const Rect& frame, WebViewConfiguration configuration);

  // WebView
  std::optional<NavigationId> loadRequest(const URLRequest& request) override;
  std::optional<NavigationId> loadHTMLString(const std::string& html, const std::optional<Url>& baseURL) override;
  std::optional<NavigationId> loadFileURL(const Url& url, const Url& readAccessURL) override;
  bool canLoadFileURLs() const override { return canLoadFileURLs_; }
  std::optional<NavigationId> reload() override;
  void evaluateJavaScript(const std::string& javaScript, EvaluationCompletion completion) override;
  // Evaluated as the statement that calls the function: "(function(a,b){body\n})(1,\"x\")",
  // a binary argument written as "new Uint8Array([1,2]).buffer".
  void callJavaScript(const std::string& functionBody, Json arguments, EvaluationCompletion completion) override;
  std::optional<Url> URL() const override { return url_; }
  std::optional<std::string> title() const override { return title_; }
  std::optional<std::string> customUserAgent() const override { return customUserAgent_; }
  void setCustomUserAgent(const std::optional<std::string>& userAgent) override { customUserAgent_ = userAgent; }
  bool allowsBackForwardNavigationGestures() const override { return backForwardGestures_; }
  void setAllowsBackForwardNavigationGestures(bool allows) override { backForwardGestures_ = allows; }
  WebPreferences preferences() const override { return preferences_; }
  void setPreferences(const WebPreferences& preferences) override { preferences_ = preferences; }

  // What the system did.
  const std::vector<Load>& loads() const { return loads_; }
  const std::vector<std::string>& evaluatedScripts() const { return evaluatedScripts_; }
  int reloadCount() const { return reloadCount_; }

  // Page state and scripted answers. Evaluations complete on a later turn of the main
  // run loop, with the evaluator's answer (no value and no error by default).
  void setURL(std::optional<Url> url) { url_ = std::move(url); }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  void setEvaluator(Evaluator evaluator) { evaluator_ = std::move(evaluator); }
  void setCanLoadFileURLs(bool can) { canLoadFileURLs_ = can; }

  // Playing the engine: a navigation's life, as the navigation delegate sees it.
  std::shared_ptr<PageAnswer<NavigationActionPolicy>> decidePolicy(const NavigationAction& action);
  NavigationId startProvisionalNavigation();
  void finishNavigation(NavigationId navigation);
  void failProvisionalNavigation(NavigationId navigation, const WebError& error);
  void failNavigation(NavigationId navigation, const WebError& error);
  void terminateWebContentProcess();

  // Playing the page.
  void postScriptMessage(const std::string& name, const Json& body, const FrameInfo& frame);
  // A body as the page's JSON text, which need not be JSON, and the text that may end it
  // (ScriptMessage::trailingText).
  void postScriptMessageText(const std::string& name, std::string bodyText, const FrameInfo& frame,
                             std::optional<std::string> trailingText = std::nullopt);
  // Null when no handler is registered for the URL's scheme.
  std::shared_ptr<HeadlessURLSchemeTask> requestURLScheme(const URLRequest& request, const std::string& method = "GET");
  void stopURLSchemeTask(const std::shared_ptr<HeadlessURLSchemeTask>& task);
  std::shared_ptr<PageAnswer<std::monostate>> runAlert(const std::string& message);
  std::shared_ptr<PageAnswer<bool>> runConfirm(const std::string& message);
  std::shared_ptr<PageAnswer<std::optional<std::string>>> runPrompt(const std::string& prompt,
                                                                    const std::optional<std::string>& defaultText);
  // window.open / a link to a new window: the web view the UI delegate created (the
  // request is then loaded into it), or null.
  std::shared_ptr<WebView> openWindow(const NavigationAction& action);
  // window.close() in this web view's page.
  void closeByPage();

 private:
  NavigationId record(Load load);
  std::shared_ptr<WebView> self() { return std::static_pointer_cast<WebView>(shared_from_this()); }

  std::vector<Load> loads_;
  std::vector<std::string> evaluatedScripts_;
  int reloadCount_ = 0;
  NavigationId nextNavigation_ = 1;
  std::optional<Url> url_;
  std::optional<std::string> title_;
  std::optional<std::string> customUserAgent_;
  bool backForwardGestures_ = false;
  bool canLoadFileURLs_ = true;
  WebPreferences preferences_;
  Evaluator evaluator_;
};

}  // namespace twk
