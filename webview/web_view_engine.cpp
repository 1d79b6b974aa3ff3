#include "webview/web_view_engine.hpp"

#include "host/command_delegate_impl.hpp"
#include "host/command_queue.hpp"
#include "host/notifications.hpp"
#include "host/settings.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/notification_center.hpp"
#include "platform/ui/application_notifications.hpp"
#include "platform/ui/ui_backend.hpp"
#include "platform/web/web_backend.hpp"
#include "webview/file_url_confinement.hpp"
#include "webview/navigation_hook.hpp"
#include "webview/url_scheme_handler.hpp"
#include "webview/web_view_process_pool_factory.hpp"
#include "webview/web_view_ui_delegate.hpp"
#include "webview/web_view_weak_script_message_handler.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

// How the preferences map onto a desktop web view (WebKitGTK):
//
//   preference                                 | desktop setting
//   -------------------------------------------+--------------------------------------------
//   AllowInlineMediaPlayback                   | allowsInlineMediaPlayback (default: the
//                                              |   platform's, true on the desktop)
//   MediaTypesRequiringUserActionForPlayback   | mediaTypesRequiringUserActionForPlayback
//                                              |   (WebKitGTK: any type needs a gesture -> all do)
//   AppendUserAgent, OverrideUserAgent         | applicationNameForUserAgent, customUserAgent
//   MinimumFontSize                            | preferences.minimumFontSize
//   AllowBackForwardNavigationGestures         | allowsBackForwardNavigationGestures
//   AllowNewWindows                            | the UI delegate's allowNewWindows
//   SuppressesIncrementalRendering             | none: accepted, no effect
//   MediaPlaybackAllowsAirPlay,                | none (no AirPlay on the desktop)
//     AllowsAirPlayForMediaPlayback            |
//   PreferredContentMode                       | none (a desktop page is always a desktop page)
//   DisallowOverscroll                         | none (the desktop view does not bounce)
//   WKWebViewDecelerationSpeed                 | none (scrolling follows the desktop's settings)
//   Allow3DTouchLinkPreview                    | none (no pressure-touch link previews)
//
// The URL observer that reloads a page whose URL went absent is for old mobile systems
// only; it is never needed on the desktop and is not installed.

namespace {

// The name under which the message handler is registered, and the one that didReceiveScriptMessage
// compares; the two have to agree or messages are dropped.
constexpr const char* kChannel = "tanwick";

// `url` with the query and fragment of `from`.
twk::Url withQueryAndFragmentOf(twk::Url url, const twk::Url& from) {
  if (from.query()) url = url.resolve("?" + *from.query()).value_or(url);
  if (from.fragment()) url = url.resolve("#" + *from.fragment()).value_or(url);
  return url;
}

// A file: URL of a folder (ending in "/") as the URL of its index.html; any other unchanged.
twk::Url folderPageURL(const twk::Url& fileURL) {
  if (!fileURL.percentEncodedPath().ends_with('/')) return fileURL;
  return withQueryAndFragmentOf(fileURL.withoutQueryAndFragment().resolve("index.html").value_or(fileURL), fileURL);
}

// A value of another type counts as missing, so a number given for "scheme" leads to the same
// default as no entry at all.
std::optional<std::string> stringSetting(const Json& settings, std::string_view key) {
  auto value = tanwickSettingForKey(settings, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Notifications identify their sender by address. The cast picks the View base, whose address can
// differ from that of the WebView when a class has several bases, so an observer has to compare
// against the same base.
const void* senderOf(const twk::WebView& webView) { return static_cast<const twk::View*>(&webView); }

std::shared_ptr<twk::View> objectOf(twk::WebView& webView) { return webView.shared_from_this(); }

// Shared by all engines and created at the first call, so a registration made during static
// initialization finds it ready. Engines read it once, in pluginInitialize; a later change does
// not reach a view that is already made.
std::map<std::string, std::shared_ptr<twk::URLSchemeHandler>>& registeredSchemeHandlers() {
  static std::map<std::string, std::shared_ptr<twk::URLSchemeHandler>> handlers;
  return handlers;
}

}  // namespace

// The engine has a view from the start, before the settings can be read. Its frame is carried over
// when pluginInitialize makes the real one.
TWKWebViewEngine::TWKWebViewEngine() : TWKPlugin("TWKWebViewEngine") {
  twk::WebViewConfiguration plain;
  plain.processPool = TWKWebViewProcessPoolFactory::sharedFactory().sharedProcessPool();
  webView_ = twk::webBackend().makeWebView(twk::Rect{}, plain);
}

void TWKWebViewEngine::pluginInitialize() {
  auto host = viewController();
  auto delegate = commandDelegate();
  const Json settings = delegate ? delegate->settings() : Json::object();

  auto scheme = stringSetting(settings, "scheme");
  isFileScheme_ = !scheme || *scheme == "file";
  if (!isFileScheme_) {
    if (twk::webViewHandlesURLScheme(*scheme)) scheme = "app";
    if (host) host->setAppScheme(*scheme);
    assetsURL_ = *scheme + "://" + stringSetting(settings, "hostname").value_or("localhost");
  }

  uiDelegate_ = std::make_shared<TWKWebViewUIDelegate>(bundleDisplayName());
  uiDelegate_->setAllowNewWindows(tanwickBoolSettingForKey(settings, "AllowNewWindows", false));
  // A frame that may not send commands may not replace the page either.
  uiDelegate_->setTrustsFrame([engine = std::weak_ptr<TWKWebViewEngine>(self())](const twk::FrameInfo& frame) {
    auto self = engine.lock();
    return self && self->acceptsCommandsFrom(frame, true);
  });

  auto contentController = std::make_shared<twk::UserContentController>();
  contentController->addScriptMessageHandler(
      std::make_shared<TWKWebViewWeakScriptMessageHandler>(std::static_pointer_cast<twk::ScriptMessageHandler>(self())),
      kChannel);
  if (assetsURL_) {
    contentController->addUserScript({twk::formatLogLine("window.TWK_ASSETS_URL = '%@';", {*assetsURL_}),
                                      twk::UserScriptInjectionTime::AtDocumentStart, true});
  }

  auto configuration = createConfigurationFromSettings(&settings);
  configuration.userContentController = contentController;
  if (!isFileScheme_) {
    schemeHandler_ = std::make_shared<TWKURLSchemeHandler>(host);
    configuration.setURLSchemeHandler(schemeHandler_, *scheme);
  }
  // Set after the application scheme, which therefore keeps a name both want. What they
  // serve (the container's files) is for the application's own pages: a frame from
  // elsewhere gets none of it, not even a picture.
  const auto applicationPages = applicationPageURLPrefixes();
  for (const auto& [registeredScheme, handler] : registeredSchemeHandlers()) {
    if (!configuration.setURLSchemeHandler(handler, registeredScheme)) continue;
    contentController->addResourceLoadRestriction({registeredScheme, applicationPages});
  }

  auto webView = twk::webBackend().makeWebView(webView_ ? webView_->frame() : twk::Rect{}, configuration);
  if (!webView) return;
  webView->setUIDelegate(uiDelegate_);
  if (auto userAgent = stringSetting(settings, "OverrideUserAgent")) webView->setCustomUserAgent(*userAgent);
  webView_ = webView;

  // A host view controller that takes a delegate's role itself gets it.
  if (auto hostUIDelegate = std::dynamic_pointer_cast<twk::UIDelegate>(host)) webView_->setUIDelegate(hostUIDelegate);
  if (auto hostNavigationDelegate = std::dynamic_pointer_cast<twk::NavigationDelegate>(host)) {
    webView_->setNavigationDelegate(hostNavigationDelegate);
  } else {
    webView_->setNavigationDelegate(std::static_pointer_cast<twk::NavigationDelegate>(self()));
  }
  hostMessageHandler_ = std::dynamic_pointer_cast<twk::ScriptMessageHandler>(host);

  updateSettings(settings);

  twk::log("TWKWebViewEngine will reload WKWebView if required on resume");
  observe(UIApplicationWillEnterForegroundNotification, nullptr,
          [this](const twk::Notification&) { onAppWillEnterForeground(); });
  twk::log("Using WKWebView");
}

// A second handler for the same scheme replaces the first, and a null one removes the entry.
void TWKWebViewEngine::registerURLSchemeHandler(const std::string& scheme,
                                                std::shared_ptr<twk::URLSchemeHandler> handler) {
  if (handler) {
    registeredSchemeHandlers()[scheme] = std::move(handler);
  } else {
    registeredSchemeHandlers().erase(scheme);
  }
}

twk::WebViewConfiguration TWKWebViewEngine::createConfigurationFromSettings(const Json* settings) const {
  twk::WebViewConfiguration configuration;
  configuration.processPool = TWKWebViewProcessPoolFactory::sharedFactory().sharedProcessPool();
  if (!settings) return configuration;

  // Without the preference, as the platform's web views play media.
  configuration.allowsInlineMediaPlayback =
      tanwickBoolSettingForKey(*settings, "AllowInlineMediaPlayback", configuration.allowsInlineMediaPlayback);
  // What a developer needs while debugging is on by default; a production build turns
  // the console off and leaves the inspector out.
  configuration.logsConsoleMessages = tanwickBoolSettingForKey(*settings, "LogWebConsole", true);
  configuration.developerExtrasEnabled = tanwickBoolSettingForKey(*settings, "AllowWebInspector", false);

  const auto mediaTypes = stringSetting(*settings, "MediaTypesRequiringUserActionForPlayback");
  if (mediaTypes == "none") {
    configuration.mediaTypesRequiringUserActionForPlayback = twk::AudiovisualMediaTypes::None;
  } else if (mediaTypes == "audio") {
    configuration.mediaTypesRequiringUserActionForPlayback = twk::AudiovisualMediaTypes::Audio;
  } else if (mediaTypes == "video") {
    configuration.mediaTypesRequiringUserActionForPlayback = twk::AudiovisualMediaTypes::Video;
  } else if (mediaTypes == "all") {
    configuration.mediaTypesRequiringUserActionForPlayback = twk::AudiovisualMediaTypes::All;
  } else {
    twk::log(
        "Invalid \"MediaTypesRequiringUserActionForPlayback\" was detected. Fallback to default value of \"all\" "
        "types.");
    configuration.mediaTypesRequiringUserActionForPlayback = twk::AudiovisualMediaTypes::All;
  }

  if (!tanwickSettingForKey(*settings, "OverrideUserAgent")) {
    if (auto append = stringSetting(*settings, "AppendUserAgent")) {
      const auto& previous = configuration.applicationNameForUserAgent;
      configuration.applicationNameForUserAgent = previous.empty() ? *append : previous + " " + *append;
    }
  }
  return configuration;
}

// Works on a copy of the view's preferences and sets it back, so that preferences not named here
// keep their values. A key missing from the settings is not left alone: it resets the font size to
// 0 and the gestures to off. This also holds for a partial update through updateWithInfo.
void TWKWebViewEngine::updateSettings(const Json& settings) {
  if (!webView_) return;
  twk::WebPreferences preferences = webView_->preferences();
  preferences.minimumFontSize = tanwickFloatSettingForKey(settings, "MinimumFontSize", 0.0);
  webView_->setPreferences(preferences);
  webView_->setAllowsBackForwardNavigationGestures(
      tanwickBoolSettingForKey(settings, "AllowBackForwardNavigationGestures", false));
}

// Takes just the nested preferences object and ignores everything else. Input of the wrong shape
// changes nothing.
void TWKWebViewEngine::updateWithInfo(const Json& info) {
  if (!info.is_object()) return;
  auto preferences = info.find(kTWKWebViewEngineWebViewPreferences);
  if (preferences != info.end() && preferences->is_object()) updateSettings(*preferences);
}

const TWKActionTable& TWKWebViewEngine::actions() const {
  // Built once and shared by all engines, since it holds pointers to methods and nothing of an
  // instance.
  static const auto table = TWKActionTable::of<TWKWebViewEngine>(
      {{"allowsBackForwardNavigationGestures", &TWKWebViewEngine::allowsBackForwardNavigationGestures}});
  return table;
}

void TWKWebViewEngine::allowsBackForwardNavigationGestures(const TWKInvokedUrlCommand& command) {
  // The argument may come as a boolean or as a number, and the two need different reads: 0 is off,
  // 1 or 0.5 is on. A missing argument falls back to false.
  auto value = command.argumentAtIndex(0, Json(false), TWKArgumentClass::Number);
  const bool allows = value && (value->is_boolean() ? value->get<bool>() : value->get<double>() != 0);
  if (webView_) webView_->setAllowsBackForwardNavigationGestures(allows);
}

// Loading.

bool TWKWebViewEngine::canLoadRequest(const twk::URLRequest& request) const {
  // Just file URLs depend on the view's abilities. Every other request is let through here, even
  // while there is no view; loadRequest checks that by itself.
  if (!request.url.isFileURL()) return true;
  return webView_ && webView_->canLoadFileURLs();
}

std::optional<TWKNavigation> TWKWebViewEngine::loadRequest(const twk::URLRequest& request) {
  if (!webView_) return std::nullopt;
  if (!canLoadRequest(request)) {
    return loadHTMLString(
        twk::formatLogLine("<!doctype html><title>Error</title><div style='font-size:2em'>   <p>The WebView engine "
                           "'%@' is unable to load the request: %@</p>   <p>Most likely the cause of the error is "
                           "that the loading of file urls is not supported in iOS %@.</p></div>",
                           {className(), request.url.absoluteString(), systemVersion()}),
        std::nullopt);
  }
  if (request.url.isFileURL() && isFileScheme_) {
    // A file: URL of a folder shows a listing at best: its page is its index.html.
    const twk::Url page = folderPageURL(request.url);
    auto readAccess = page.withoutQueryAndFragment().resolve(".");
    return webView_->loadFileURL(page, readAccess.value_or(page));
  }
  if (request.url.isFileURL()) return webView_->loadRequest(twk::URLRequest{applicationSchemeURL(request.url)});
  return webView_->loadRequest(request);
}

std::vector<std::string> TWKWebViewEngine::applicationPageURLPrefixes() const {
  std::vector<std::string> prefixes;
  auto host = viewController();
  if (host && host->appScheme()) prefixes.push_back(*host->appScheme() + "://");
  if (auto www = wwwFolderPath()) {
    // As the folder is named and as it resolves: either can be in a page's URL.
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(*www, error);
    prefixes.push_back(twk::Url::fileURLWithPath(*www, true).absoluteString());
    if (!error && resolved != *www)
      prefixes.push_back(twk::Url::fileURLWithPath(resolved.string(), true).absoluteString());
  }
  return prefixes;
}

// Empty without a host or when the folder is not found in the bundle. Callers then treat no file
// as part of the web folder.
std::optional<std::string> TWKWebViewEngine::wwwFolderPath() const {
  auto host = viewController();
  return host ? host->pathForBundleResource(host->wwwFolderName(), "", "") : std::nullopt;
}

twk::Url TWKWebViewEngine::applicationSchemeURL(const twk::Url& fileURL) const {
  // Files of the web folder keep their place under the application scheme (the start
  // page becomes <assets URL>/index.html); any other file is reached through the
  // device-file path of the scheme.
  const std::filesystem::path file = std::filesystem::path(fileURL.path()).lexically_normal();
  std::string path = "/_app_file_" + file.string();
  if (auto www = wwwFolderPath()) {
    const auto relative = file.lexically_relative(std::filesystem::path(*www).lexically_normal());
    // The web folder itself is the scheme's root.
    if (relative == ".") {
      path = "/";
    } else if (!relative.empty() && *relative.begin() != "..") {
      path = "/" + relative.string();
      // A folder stays one, so that its page's relative URLs stay inside it.
      if (fileURL.percentEncodedPath().ends_with('/')) path += "/";
    }
  }
  return withQueryAndFragmentOf(twk::Url::parse(*assetsURL_ + twk::percentEncode(path, "/!$&'()*+,;=:@")).value(),
                                fileURL);
}

std::optional<TWKNavigation> TWKWebViewEngine::loadHTMLString(const std::string& html,
                                                              const std::optional<twk::Url>& baseURL) {
  if (!webView_) return std::nullopt;
  return webView_->loadHTMLString(html, baseURL);
}

void TWKWebViewEngine::evaluateJavaScript(const std::string& javaScript, EvaluationCompletion completion) {
  if (webView_) webView_->evaluateJavaScript(javaScript, std::move(completion));
}

void TWKWebViewEngine::callJavaScript(const std::string& functionBody, Json arguments,
                                      EvaluationCompletion completion) {
  if (webView_) webView_->callJavaScript(functionBody, std::move(arguments), std::move(completion));
}

std::optional<twk::Url> TWKWebViewEngine::URL() const { return webView_ ? webView_->URL() : std::nullopt; }

// Navigation.

bool TWKWebViewEngine::defaultResourcePolicyForURL(const twk::Url& url) const {
  return url.isFileURL() && isInWebFolder(url);
}

void TWKWebViewEngine::decidePolicyForNavigationAction(twk::WebView&, const twk::NavigationAction& action,
                                                       DecisionHandler decisionHandler) {
  bool asked = false;
  if (auto host = viewController()) {
    // A copy: a plug-in asked may create others.
    const auto plugins = host->pluginObjects();
    for (const auto& [className, plugin] : plugins) {
      auto* hook = dynamic_cast<TWKNavigationHook*>(plugin.get());
      if (!hook) continue;
      asked = true;
      if (!hook->shouldOverrideLoadWithRequest(action.request, static_cast<TWKNavigationType>(action.navigationType))) {
        decisionHandler(twk::NavigationActionPolicy::Cancel);
        return;
      }
    }
  }
  if (asked || defaultResourcePolicyForURL(action.request.url)) {
    decisionHandler(twk::NavigationActionPolicy::Allow);
    return;
  }
  // A file of the machine outside the web folder is nothing to hand to other applications.
  if (!action.request.url.isFileURL()) {
    twk::NotificationCenter::defaultCenter().post(TWKPluginHandleOpenURLNotification, nullptr, action.request.url);
  }
  decisionHandler(twk::NavigationActionPolicy::Cancel);
}

void TWKWebViewEngine::didStartProvisionalNavigation(twk::WebView& webView, std::optional<twk::NavigationId>) {
  // The engine may be the delegate of more than one view. The transfers belong to the page in its
  // own view, so a start elsewhere leaves them alone. They are dropped before the notification
  // goes out to the plug-ins.
  if (&webView == webView_.get()) dropByteTransfers();
  twk::NotificationCenter::defaultCenter().post(TWKPluginResetNotification, senderOf(webView), objectOf(webView));
}

void TWKWebViewEngine::didFinishNavigation(twk::WebView& webView, std::optional<twk::NavigationId>) {
  twk::NotificationCenter::defaultCenter().post(TWKPageDidLoadNotification, senderOf(webView), objectOf(webView));
}

void TWKWebViewEngine::didFailProvisionalNavigation(twk::WebView& webView, std::optional<twk::NavigationId>,
                                                    const twk::WebError& error) {
  loadFailed(webView, error);
}

void TWKWebViewEngine::didFailNavigation(twk::WebView& webView, std::optional<twk::NavigationId>,
                                         const twk::WebError& error) {
  loadFailed(webView, error);
}

void TWKWebViewEngine::loadFailed(twk::WebView& webView, const twk::WebError& error) {
  // A load replaced by a newer one, or stopped by a navigation decision, did not fail:
  // showing the error page would cover the page the user went to.
  if (error.cancelled) return;
  const std::string message = twk::formatLogLine("Failed to load webpage with error: %@", {error.localizedDescription});
  twk::writeLogLine(message);
  auto host = viewController();
  auto errorURL = host ? host->errorURL() : std::nullopt;
  // Without an error page the failure is just logged, and the view keeps what it shows.
  if (!errorURL) return;
  // The message becomes the query of the error page. "#" is not in the list of characters left as
  // they are, since it would end the query and cut off the rest of the text.
  auto url = errorURL->resolve("?error=" + twk::percentEncode(message, "!$&'()*+,;=:@/?"));
  if (!url) return;
  twk::log("%@", url->absoluteString());
  webView.loadRequest(twk::URLRequest{*url});
}

void TWKWebViewEngine::webContentProcessDidTerminate(twk::WebView& webView) {
  // The page that sent the parts is gone with its process, so they are dropped before the reload
  // starts a new one.
  if (&webView == webView_.get()) dropByteTransfers();
  webView.reload();
}

void TWKWebViewEngine::dropByteTransfers() {
  // Parts of byte buffers whose page is leaving would wait for commands that never come.
  auto host = viewController();
  if (host && host->commandQueue()) host->commandQueue()->dropByteTransfers();
}

// Reloading.

bool TWKWebViewEngine::shouldReloadWebView(const std::optional<twk::Url>& url,
                                           const std::optional<std::string>& title) {
  // An absent title is not the same as an empty one: a loaded page without a title gives "" and is
  // left alone. A missing URL by itself does not cause a reload either, but "about:blank" does.
  return !title || (url && url->absoluteString() == "about:blank");
}

bool TWKWebViewEngine::shouldReloadWebView() const {
  return webView_ && shouldReloadWebView(webView_->URL(), webView_->title());
}

// Repairs a view that lost its page while the application was in the background; a page that is
// still there keeps its state.
void TWKWebViewEngine::onAppWillEnterForeground() {
  if (!shouldReloadWebView()) return;
  twk::log("TWKWebViewEngine reloading!");
  webView_->reload();
}

// Script messages.

void TWKWebViewEngine::didReceiveScriptMessage(twk::UserContentController& controller,
                                               const twk::ScriptMessage& message) {
  if (message.name != kChannel) return;
  // The sender is checked before anything of the body is read: a frame that may not send
  // commands costs no decoding, however long its message.
  const auto sender = message.webView.lock();
  const bool fromApplicationWebView = sender && sender == webView_;
  if (!acceptsCommandsFrom(message.frameInfo, fromApplicationWebView)) {
    twk::log("Refused a command from a frame that is not the application's: %@",
             message.frameInfo.url ? message.frameInfo.url->absoluteString() : std::string("(no URL)"));
    return;
  }
  if (fromApplicationWebView) noteCommandsFromOutsideTheBundle(message.frameInfo);
  if (auto hostHandler = hostMessageHandler_.lock()) hostHandler->didReceiveScriptMessage(controller, message);
  auto host = viewController();
  if (!host || !host->commandQueue()) return;
  // Queued behind the commands before it and decoded there, off the main thread when it
  // is long; a window the page opened gets the answers to its own commands.
  TWKAnswerTarget answerIn;
  if (!fromApplicationWebView) {
    answerIn = [window = message.webView](const Json& callbackArguments) {
      auto webView = window.lock();
      // The window's page fetches no commands through its answers: it posts each at once.
      if (webView) {
        webView->callJavaScript(TWKCommandDelegateImpl::callbackFunctionBody(callbackArguments), callbackArguments,
                                nullptr);
      }
      return webView != nullptr;
    };
  }
  if (message.trailingText) {
    host->commandQueue()->enqueueCommand(message.bodyText, *message.trailingText, std::move(answerIn));
  } else {
    host->commandQueue()->enqueueCommand(message.bodyText, std::move(answerIn));
  }
  host->commandQueue()->executePending();
}

bool TWKWebViewEngine::acceptsCommandsFrom(const twk::FrameInfo& frame, bool inApplicationWebView) const {
  // Whatever page shows at the top of the application's web view got there through the
  // navigation decision; every other frame, and any page of another web view, must be
  // the application's own and sit only inside the application's own frames.
  // A file: page outside the web folder got there only by a way the navigation decision
  // does not see (a redirect, a page's own history); it is none of the application's.
  if (frame.mainFrame && inApplicationWebView) {
    return !frame.url || !frame.url->isFileURL() || isInWebFolder(*frame.url);
  }
  if (!isApplicationFrame(frame)) return false;
  // WebKit serialises the origin of a file: document as "null", and only a document of
  // a local scheme may show a file: one: every frame around a file: page of the web
  // folder is one too, as every file: page a view shows is.
  const bool filePage = frame.url && frame.url->isFileURL();
  return std::all_of(frame.ancestorOrigins.begin(), frame.ancestorOrigins.end(),
                     [this, filePage](const twk::SecurityOrigin& origin) {
                       return isApplicationOrigin(origin) || (filePage && origin.protocol.empty());
                     });
}

// Ancestors are known just by origin, which has no path. A "file" ancestor is therefore accepted
// as such, where isApplicationFrame can also ask for a place in the web folder. For the
// application scheme the protocol decides and the host name is not compared.
bool TWKWebViewEngine::isApplicationOrigin(const twk::SecurityOrigin& origin) const {
  auto host = viewController();
  if (host && host->appScheme() && origin.protocol == *host->appScheme()) return true;
  return origin.protocol == "file";
}

bool TWKWebViewEngine::isApplicationFrame(const twk::FrameInfo& frame) const {
  auto host = viewController();
  if (host && host->appScheme() && frame.securityOrigin.protocol == *host->appScheme()) return true;
  // A srcdoc frame holds its parent's text under its parent's origin: it is the
  // application's when its parent is (its ancestors are checked with it). The only file:
  // documents a view shows are those of the web folder.
  if (frame.url && frame.url->absoluteString() == "about:srcdoc") return isApplicationOrigin(frame.securityOrigin);
  if (!frame.url || !frame.url->isFileURL()) return false;
  // "null" is how WebKit tells the origin of a file: document.
  const auto& protocol = frame.securityOrigin.protocol;
  return (protocol == "file" || protocol.empty()) && isInWebFolder(*frame.url);
}

bool TWKWebViewEngine::isInWebFolder(const twk::Url& fileURL) const {
  if (lastFileURLInWebFolder_ && lastFileURLInWebFolder_->first == fileURL.absoluteString()) {
    return lastFileURLInWebFolder_->second;
  }
  auto www = wwwFolderPath();
  const bool inside = www && twk::fileURLIsInside(fileURL, *www);
  lastFileURLInWebFolder_.emplace(fileURL.absoluteString(), inside);
  return inside;
}

void TWKWebViewEngine::noteCommandsFromOutsideTheBundle(const twk::FrameInfo& frame) {
  if (isApplicationFrame(frame)) return;
  const auto& origin = frame.securityOrigin;
  // An origin without a protocol is written as "null". A port of 0 adds nothing, while 8443 adds
  // ":8443", so two ports of one host count as two origins.
  std::string text = origin.protocol.empty() ? std::string("null") : origin.protocol + "://" + origin.host;
  if (origin.port != 0) text += ":" + std::to_string(origin.port);
  // The set remembers what was already reported, so each origin is logged once per engine and not
  // at every command.
  if (!originsOutsideTheBundle_.insert(text).second) return;
  twk::log("A page outside the application's bundle sends commands, with every plug-in at its disposal: %@", text);
}

// Bundle and device facts.

std::string TWKWebViewEngine::bundleDisplayName() const {
  auto bundle = twk::Bundle::mainBundle();
  // Falls back to an empty string both without a bundle and without that entry; the UI delegate is
  // constructed with this text.
  return bundle ? bundle->stringForInfoDictionaryKey("CFBundleDisplayName").value_or("") : std::string();
}

std::string TWKWebViewEngine::systemVersion() const { return twk::uiBackend().currentDevice().systemVersion; }
