#pragma once
// The web view engine: owns the one web view the application runs in, builds it from
// the preferences, loads pages from file: URLs or through the application scheme,
// carries the page's commands from the "tanwick" channel to the command queue, puts
// every navigation to the plug-ins, turns navigation events into notifications, shows
// the error page when a load fails and reloads a page whose content process died.
#include "host/plugin.hpp"
#include "host/web_view_engine_protocol.hpp"
#include "platform/web/navigation_delegate.hpp"
#include "platform/web/script_message.hpp"
#include "platform/web/web_view.hpp"

#include <memory>
#include <optional>
#include <set>
#include <string>

class TWKURLSchemeHandler;
class TWKWebViewUIDelegate;

// Keys of the dictionary updateWithInfo takes. Only the preferences can travel in a
// JSON dictionary; handlers and delegates are set on engineWebView() directly (its
// configuration's content controller, setNavigationDelegate, setUIDelegate).
inline constexpr const char* kTWKWebViewEngineScriptMessageHandlers = "kTWKWebViewEngineScriptMessageHandlers";
inline constexpr const char* kTWKWebViewEngineWebViewPreferences = "kTWKWebViewEngineWebViewPreferences";
inline constexpr const char* kTWKWebViewEngineWKNavigationDelegate = "kTWKWebViewEngineWKNavigationDelegate";
inline constexpr const char* kTWKWebViewEngineWKUIDelegate = "kTWKWebViewEngineWKUIDelegate";

class TWKWebViewEngine : public TWKPlugin,
                         public TWKWebViewEngineProtocol,
                         public twk::NavigationDelegate,
                         public twk::ScriptMessageHandler {
 public:
  // initWithFrame: the engine starts with a plain web view that only carries its frame
  // (the host sets it) until pluginInitialize replaces it with the configured one. Without
  // a web view on this platform engineWebView() is null and the engine is not used.
  TWKWebViewEngine();

  // TWKWebViewEngineProtocol
  std::optional<TWKNavigation> loadRequest(const twk::URLRequest& request) override;
  std::optional<TWKNavigation> loadHTMLString(const std::string& html, const std::optional<twk::Url>& baseURL) override;
  void evaluateJavaScript(const std::string& javaScript, EvaluationCompletion completion) override;
  void callJavaScript(const std::string& functionBody, Json arguments, EvaluationCompletion completion) override;
  std::optional<twk::Url> URL() const override;
  bool canLoadRequest(const twk::URLRequest& request) const override;
  void updateWithInfo(const Json& info) override;
  std::shared_ptr<twk::View> engineWebView() const override { return webView_; }

  // TWKPlugin
  void pluginInitialize() override;
  const TWKActionTable& actions() const override;

  // The handler of a further URL scheme (a service of the program, such as the file
  // service's "twkfile"), put on the web view of every engine initialised from now on;
  // a null handler takes the scheme away again. The application scheme keeps its own.
  static void registerURLSchemeHandler(const std::string& scheme, std::shared_ptr<twk::URLSchemeHandler> handler);

  // A new configuration from the settings dictionary (none: the plain configuration).
  twk::WebViewConfiguration createConfigurationFromSettings(const Json* settings) const;
  // Applies the run-time preferences to the web view; every run sets every one again.
  void updateSettings(const Json& settings);

  // The reload test: reload when the page has no title or shows about:blank.
  bool shouldReloadWebView() const;
  static bool shouldReloadWebView(const std::optional<twk::Url>& url, const std::optional<std::string>& title);
  // Without a plug-in that decides navigations, only file: URLs of the web folder are
  // loaded.
  bool defaultResourcePolicyForURL(const twk::Url& url) const;
  void onAppWillEnterForeground();

  // Page action: switches the back-forward navigation gestures with argument 0 (not a
  // number: off). Sends no answer.
  void allowsBackForwardNavigationGestures(const TWKInvokedUrlCommand& command);

  const std::shared_ptr<twk::WebView>& webView() const { return webView_; }
  const std::shared_ptr<TWKWebViewUIDelegate>& uiDelegate() const { return uiDelegate_; }
  const std::shared_ptr<TWKURLSchemeHandler>& schemeHandler() const { return schemeHandler_; }
  // "<scheme>://<host name>" in application-scheme mode.
  const std::optional<std::string>& TWK_ASSETS_URL() const { return assetsURL_; }
  bool twkIsFileScheme() const { return isFileScheme_; }

  // twk::NavigationDelegate
  void decidePolicyForNavigationAction(twk::WebView& webView, const twk::NavigationAction& action,
                                       DecisionHandler decisionHandler) override;
  void didStartProvisionalNavigation(twk::WebView& webView, std::optional<twk::NavigationId>) override;
  void didFinishNavigation(twk::WebView& webView, std::optional<twk::NavigationId>) override;
  void didFailProvisionalNavigation(twk::WebView& webView, std::optional<twk::NavigationId>,
                                    const twk::WebError& error) override;
  void didFailNavigation(twk::WebView& webView, std::optional<twk::NavigationId>, const twk::WebError& error) override;
  void webContentProcessDidTerminate(twk::WebView& webView) override;

  // twk::ScriptMessageHandler: the "tanwick" channel.
  void didReceiveScriptMessage(twk::UserContentController& controller, const twk::ScriptMessage& message) override;

 private:
  void loadFailed(twk::WebView& webView, const twk::WebError& error);
  // Forgets the byte buffers the leaving page was still sending in parts.
  void dropByteTransfers();
  // Whether a frame may send commands: the main frame of the application's web view
  // (unless it is a file: page outside the web folder), and frames of the application's
  // own pages (its scheme, or file: pages of its web folder) inside nothing but the
  // application's own frames.
  bool acceptsCommandsFrom(const twk::FrameInfo& frame, bool inApplicationWebView) const;
  bool isApplicationFrame(const twk::FrameInfo& frame) const;
  // Whether a file: URL leads into the web folder, links followed; the answer for the
  // last URL asked about is kept, as every message of a page asks about the same one.
  bool isInWebFolder(const twk::Url& fileURL) const;
  bool isApplicationOrigin(const twk::SecurityOrigin& origin) const;
  // Logs, once per origin, that a top-level page from outside the bundle (reached
  // through allow-navigation) uses the plug-ins.
  void noteCommandsFromOutsideTheBundle(const twk::FrameInfo& frame);
  std::optional<std::string> wwwFolderPath() const;
  // How the URLs of the application's own pages start: its scheme's, and the file: URLs
  // of its web folder.
  std::vector<std::string> applicationPageURLPrefixes() const;
  // A file: URL in application-scheme mode, as the application scheme serves it.
  twk::Url applicationSchemeURL(const twk::Url& fileURL) const;
  // The application's name for the page's dialogs, and the system's version.
  std::string bundleDisplayName() const;
  std::string systemVersion() const;
  std::shared_ptr<TWKWebViewEngine> self() { return std::static_pointer_cast<TWKWebViewEngine>(shared_from_this()); }

  std::shared_ptr<twk::WebView> webView_;
  std::shared_ptr<TWKWebViewUIDelegate> uiDelegate_;
  std::shared_ptr<TWKURLSchemeHandler> schemeHandler_;
  std::optional<std::string> assetsURL_;
  bool isFileScheme_ = true;
  // Set when the host view controller itself wants the "tanwick" channel's messages.
  std::weak_ptr<twk::ScriptMessageHandler> hostMessageHandler_;
  std::set<std::string> originsOutsideTheBundle_;
  mutable std::optional<std::pair<std::string, bool>> lastFileURLInWebFolder_;
};
