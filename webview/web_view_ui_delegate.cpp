#include "webview/web_view_ui_delegate.hpp"

#include "platform/foundation/log.hpp"
#include "platform/web/web_backend.hpp"
#include "platform/web/web_ui_presenter.hpp"

#include <algorithm>

namespace {

// Button titles in the application's language; the keys themselves without a translation.
std::string buttonTitle(const std::string& key) { return key; }

constexpr const char* kLeavePageQuestion = "Leave this page? Changes you made may not be saved.";

}  // namespace

TWKWebViewUIDelegate::TWKWebViewUIDelegate(std::string title) : title_(std::move(title)) {}

void TWKWebViewUIDelegate::runJavaScriptAlertPanel(twk::WebView&, const std::string& message,
                                                   std::function<void()> completionHandler) {
  twk::webUIPresenter().presentAlert(
      {title_, message, {buttonTitle("OK")}, std::nullopt},
      [completionHandler = std::move(completionHandler)](const twk::AlertAnswer&) { completionHandler(); });
}

void TWKWebViewUIDelegate::runJavaScriptConfirmPanel(twk::WebView&, const std::string& message,
                                                     std::function<void(bool)> completionHandler) {
  twk::webUIPresenter().presentAlert(
      {title_, message, {buttonTitle("OK"), buttonTitle("Cancel")}, std::nullopt},
      [completionHandler = std::move(completionHandler)](const twk::AlertAnswer& answer) {
        completionHandler(answer.buttonIndex == 0);
      });
}

void TWKWebViewUIDelegate::runJavaScriptTextInputPanel(
    twk::WebView&, const std::string& prompt, const std::optional<std::string>& defaultText,
    std::function<void(std::optional<std::string>)> completionHandler) {
  // An engaged text value, even an empty one, asks for a text field; the alert and confirm panels
  // pass nullopt. A prompt without a default therefore starts with "".
  twk::webUIPresenter().presentAlert(
      {title_, prompt, {buttonTitle("OK"), buttonTitle("Cancel")}, defaultText.value_or("")},
      [completionHandler = std::move(completionHandler)](const twk::AlertAnswer& answer) {
        // OK on an empty field gives an empty string, while Cancel gives nullopt, so the page can
        // tell the two apart.
        completionHandler(answer.buttonIndex == 0 ? std::optional<std::string>(answer.text) : std::nullopt);
      });
}

void TWKWebViewUIDelegate::runBeforeUnloadConfirmPanel(twk::WebView&,
                                                       std::function<void(bool leave)> completionHandler) {
  twk::webUIPresenter().presentAlert(
      {title_, kLeavePageQuestion, {buttonTitle("Leave"), buttonTitle("Stay")}, std::nullopt},
      [completionHandler = std::move(completionHandler)](const twk::AlertAnswer& answer) {
        completionHandler(answer.buttonIndex == 0);
      });
}

std::shared_ptr<twk::WebView> TWKWebViewUIDelegate::createWebView(twk::WebView& webView,
                                                                  const twk::WebViewConfiguration& configuration,
                                                                  const twk::NavigationAction& action,
                                                                  const twk::WindowFeatures&) {
  if (action.target == twk::NavigationTarget::MainFrame) return nullptr;
  if (!allowNewWindows_) {
    // A frame from elsewhere must not put a page of its choice in place of the
    // application's; when the platform cannot tell which frame asked, every frame the page
    // holds must be one that may.
    const auto& frames = action.possibleSourceFrames;
    // The check for an empty trustsFrame_ comes first because calling an empty std::function
    // throws. With two possible frames, one trusted and one not, all_of is false and nothing
    // loads.
    if (trustsFrame_ && !std::all_of(frames.begin(), frames.end(), trustsFrame_)) {
      twk::log(
          "Refused to load a new window in place of the page: a frame that is not the application's may have "
          "asked for it: %@",
          action.request.url.absoluteString());
      return nullptr;
    }
    // The page navigates in place, through the usual navigation decision.
    webView.loadRequest(action.request);
    return nullptr;
  }
  // The engine's own configuration is passed on, which ties the new view to the one that opened
  // it. The request isn't loaded here, as the engine does that in the view it gets back.
  auto window = twk::webBackend().makeWebView(webView.frame(), configuration);
  if (!window) return nullptr;
  window->setUIDelegate(webView.uiDelegate());
  window->setNavigationDelegate(webView.navigationDelegate());
  windows_.push_back(window);
  twk::webUIPresenter().presentView(window);
  return window;
}

void TWKWebViewUIDelegate::webViewDidClose(twk::WebView& webView) {
  auto closed = std::find_if(windows_.begin(), windows_.end(),
                             [&](const std::shared_ptr<twk::WebView>& window) { return window.get() == &webView; });
  // Views that were not opened by createWebView, such as the main page, are not in windows_ and
  // stay as they are.
  if (closed == windows_.end()) return;
  // The copy keeps the view alive past erase, which drops the list's reference and invalidates the
  // iterator, so dismissView still gets a valid view.
  auto window = *closed;
  windows_.erase(closed);
  twk::webUIPresenter().dismissView(window);
}
