#pragma once
// A view that shows web pages: loads, script evaluation, the page's title and URL,
// and the delegates that decide navigations and answer the page's dialogs.
#include "platform/foundation/json.hpp"
#include "platform/foundation/url.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/view.hpp"
#include "platform/web/evaluation_completion.hpp"
#include "platform/web/navigation_delegate.hpp"
#include "platform/web/ui_delegate.hpp"
#include "platform/web/web_error.hpp"
#include "platform/web/web_scroll_view.hpp"
#include "platform/web/web_view_configuration.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace twk {

class WebView : public View {
 public:
  using EvaluationCompletion = twk::EvaluationCompletion;

  const WebViewConfiguration& configuration() const { return configuration_; }

  virtual std::optional<NavigationId> loadRequest(const URLRequest& request) = 0;
  virtual std::optional<NavigationId> loadHTMLString(const std::string& html, const std::optional<Url>& baseURL) = 0;
  // Loads a file: URL; the page may read files under `readAccessURL`.
  virtual std::optional<NavigationId> loadFileURL(const Url& url, const Url& readAccessURL) = 0;
  // Whether loadFileURL is offered on this platform.
  virtual bool canLoadFileURLs() const = 0;
  virtual std::optional<NavigationId> reload() = 0;

  // Evaluates in the main frame of the page; the completion (when given) runs later, on the main thread.
  virtual void evaluateJavaScript(const std::string& javaScript, EvaluationCompletion completion) = 0;
  // Calls a function with this body in the main frame of the page, its parameters named by
  // the keys of `arguments` (an object) and given their values; a binary value arrives as
  // an ArrayBuffer. Completes as evaluateJavaScript does, with the function's return value,
  // in one order with the evaluations.
  virtual void callJavaScript(const std::string& functionBody, Json arguments, EvaluationCompletion completion) = 0;

  virtual std::optional<Url> URL() const = 0;
  // Absent while the page has no title element and no page is loaded.
  virtual std::optional<std::string> title() const = 0;

  // The page's focused element gives up the focus, and with it the keyboard.
  bool endEditing(bool force) override;
  // The page's scrolling (a WebScrollView), made on first use.
  std::shared_ptr<View> scrollView() override;

  virtual std::optional<std::string> customUserAgent() const = 0;
  virtual void setCustomUserAgent(const std::optional<std::string>& userAgent) = 0;
  virtual bool allowsBackForwardNavigationGestures() const = 0;
  virtual void setAllowsBackForwardNavigationGestures(bool allows) = 0;
  virtual WebPreferences preferences() const = 0;
  virtual void setPreferences(const WebPreferences& preferences) = 0;

  // Delegates are not kept alive by the web view.
  std::shared_ptr<NavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
  void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) { navigationDelegate_ = std::move(delegate); }
  std::shared_ptr<UIDelegate> uiDelegate() const { return uiDelegate_.lock(); }
  void setUIDelegate(std::weak_ptr<UIDelegate> delegate) { uiDelegate_ = std::move(delegate); }

 protected:
  WebView(const Rect& frame, WebViewConfiguration configuration)
      : View(frame), configuration_(std::move(configuration)) {}

 private:
  WebViewConfiguration configuration_;
  std::weak_ptr<NavigationDelegate> navigationDelegate_;
  std::weak_ptr<UIDelegate> uiDelegate_;
  std::shared_ptr<WebScrollView> scrollView_;
};

}  // namespace twk
