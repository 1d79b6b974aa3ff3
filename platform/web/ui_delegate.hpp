#pragma once
// What a web view asks of the user interface: the page's dialogs, new windows and
// window.close().
#include "platform/web/navigation.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace twk {

class WebView;
struct WebViewConfiguration;

class UIDelegate {
 public:
  virtual ~UIDelegate() = default;

  // A new window for `action`: answer a web view created with `configuration` (the
  // page's request is then loaded into it), or null to open none.
  virtual std::shared_ptr<WebView> createWebView(WebView&, const WebViewConfiguration&, const NavigationAction&,
                                                 const WindowFeatures&) {
    return nullptr;
  }
  // The page of this web view called window.close().
  virtual void webViewDidClose(WebView&) {}

  // The page's script waits until the completion handler is called. The backend makes
  // each handler answer exactly once (the dismissal answer when it is dropped unused).
  virtual void runJavaScriptAlertPanel(WebView&, const std::string& /*message*/,
                                       std::function<void()> completionHandler) {
    completionHandler();
  }
  virtual void runJavaScriptConfirmPanel(WebView&, const std::string& /*message*/,
                                         std::function<void(bool)> completionHandler) {
    completionHandler(false);
  }
  virtual void runJavaScriptTextInputPanel(WebView&, const std::string& /*prompt*/,
                                           const std::optional<std::string>& /*defaultText*/,
                                           std::function<void(std::optional<std::string>)> completionHandler) {
    completionHandler(std::nullopt);
  }
  // The page's beforeunload handler asks to be kept: whether to leave it (true) or stay.
  virtual void runBeforeUnloadConfirmPanel(WebView&, std::function<void(bool leave)> completionHandler) {
    completionHandler(true);
  }
};

}  // namespace twk
