#pragma once
// The page's user-interface requests: alert, confirm and prompt as native alerts
// titled with the application's name, and new windows either shown as a second web
// view over the page or loaded in place.
#include "platform/web/ui_delegate.hpp"
#include "platform/web/web_view.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TWKWebViewUIDelegate : public twk::UIDelegate {
 public:
  // initWithTitle:
  explicit TWKWebViewUIDelegate(std::string title);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  bool allowNewWindows() const { return allowNewWindows_; }
  void setAllowNewWindows(bool allow) { allowNewWindows_ = allow; }
  // Whether a frame may have a new window's page load in place of the page it is in;
  // every frame may until this is set.
  void setTrustsFrame(std::function<bool(const twk::FrameInfo&)> trustsFrame) { trustsFrame_ = std::move(trustsFrame); }
  // The extra web views shown over the page, in creation order.
  const std::vector<std::shared_ptr<twk::WebView>>& windows() const { return windows_; }

  void runJavaScriptAlertPanel(twk::WebView& webView, const std::string& message,
                               std::function<void()> completionHandler) override;
  void runJavaScriptConfirmPanel(twk::WebView& webView, const std::string& message,
                                 std::function<void(bool)> completionHandler) override;
  void runJavaScriptTextInputPanel(twk::WebView& webView, const std::string& prompt,
                                   const std::optional<std::string>& defaultText,
                                   std::function<void(std::optional<std::string>)> completionHandler) override;
  // Asks as browsers do, with the page's title: WebKit gives no message of the page's own.
  void runBeforeUnloadConfirmPanel(twk::WebView& webView, std::function<void(bool leave)> completionHandler) override;
  std::shared_ptr<twk::WebView> createWebView(twk::WebView& webView, const twk::WebViewConfiguration& configuration,
                                              const twk::NavigationAction& action,
                                              const twk::WindowFeatures& features) override;
  void webViewDidClose(twk::WebView& webView) override;

 private:
  std::string title_;
  bool allowNewWindows_ = false;
  std::vector<std::shared_ptr<twk::WebView>> windows_;
  std::function<bool(const twk::FrameInfo&)> trustsFrame_;
};
