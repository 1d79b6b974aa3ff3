// The host's start-up sequence, run when its view loads, and the pages it starts with.
#include "host/command_delegate_impl.hpp"
#include "host/plugin.hpp"
#include "host/plugin_class_table.hpp"
#include "host/settings.hpp"
#include "host/start_page.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/log.hpp"
#include "platform/ui/color.hpp"

namespace {

constexpr double kStartPageTimeoutSeconds = 20;

std::string textSetting(const Json& settings, const char* key, const std::string& fallback) {
  auto value = tanwickSettingForKey(settings, key);
  return value && value->is_string() ? value->get<std::string>() : fallback;
}

// An engine from the class table: a plug-in class that is also an engine and has a web view.
std::shared_ptr<TWKPlugin> createEngine(const std::string& className, twk::Rect frame) {
  auto plugin = TWKPluginClassTable::shared().create(className);
  auto engine = std::dynamic_pointer_cast<TWKWebViewEngineProtocol>(plugin);
  if (!engine || !engine->engineWebView()) return nullptr;
  engine->engineWebView()->setFrame(frame);
  return plugin;
}

}  // namespace

void TWKViewController::viewDidLoad() {
  twk::ViewController::viewDidLoad();
  loadSettings();

  if (auto backup = tanwickSettingForKey(settings(), "BackupWebStorage"); !backup || !backup->is_string())
    setTanwickSetting(settings(), "cloud", "BackupWebStorage");

  // A view loaded again (after a memory purge released it) takes back the launch view
  // and the web view it had.
  if (!launchView_) {
    createLaunchView();
  } else if (launchView_->superview() != view()) {
    launchView_->setFrame(view()->bounds());
    view()->addSubview(launchView_);
  }
  if (!webView()) {
    createGapView();
  } else if (webView()->superview() != view()) {
    webView()->setFrame(view()->bounds());
    view()->addSubview(webView());
    view()->sendSubviewToBack(webView());
  }
  createStartupPlugins();

  if (auto url = appUrl()) {
    if (webViewEngine()) webViewEngine()->loadRequest(twk::URLRequest{*url, kStartPageTimeoutSeconds});
  } else {
    const std::string message = "ERROR: Start Page at '" + wwwFolderName() + "/" + startPage() + "' was not found.";
    twk::log("%@", message);
    if (auto error = errorURL()) {
      // The characters a URL path may hold stay; the rest, "?" and "#" included, are escaped.
      auto withError = error->resolve("?error=" + twk::percentEncode(message, "/!$&'()*+,;=:@"));
      if (withError) {
        twk::log("%@", withError->absoluteString());
        if (webViewEngine()) webViewEngine()->loadRequest(twk::URLRequest{*withError});
      }
    } else if (webViewEngine()) {
      webViewEngine()->loadHTMLString("<html><body> " + message + " </body></html>", std::nullopt);
    }
  }

  std::optional<twk::Color> background;
  if (auto bundle = twk::Bundle::mainBundle()) background = twk::Color::named("BackgroundColor", *bundle);
  const twk::Color color = background.value_or(twk::Color::white());
  launchView_->setBackgroundColor(color);
  if (auto web = webView()) web->setBackgroundColor(color);
}

std::shared_ptr<twk::View> TWKViewController::newTanwickViewWithFrame(twk::Rect frame) {
  const std::string defaultEngine = textSetting(settings(), "TanwickDefaultWebViewEngine", "TWKWebViewEngine");
  const std::string chosenEngine = textSetting(settings(), "TanwickWebViewEngine", defaultEngine);

  std::shared_ptr<TWKPlugin> engine = createEngine(chosenEngine, frame);
  if (engine) {
    // The chosen engine stays unless it cannot show the start page. Without a start page
    // there is nothing it could refuse (a request without a URL is no file URL), and it
    // shows the error instead.
    auto url = appUrl();
    const bool canLoad =
        !url || std::dynamic_pointer_cast<TWKWebViewEngineProtocol>(engine)->canLoadRequest(twk::URLRequest{*url});
    if (!canLoad) engine = createEngine(defaultEngine, frame);
  } else {
    engine = createEngine(defaultEngine, frame);
  }
  if (!engine) {
    twk::log("No web view engine could be created (%@, %@).", chosenEngine, defaultEngine);
    return nullptr;
  }
  setWebViewEngine(std::dynamic_pointer_cast<TWKWebViewEngineProtocol>(engine));
  registerPluginWithClassName(engine, chosenEngine);
  return webView();
}

void TWKViewController::createLaunchView() {
  // A launch storyboard is a platform resource this platform does not have: the launch
  // view stays plain.
  launchView_ = std::make_shared<twk::View>(view()->bounds());
  launchView_->setAutoresizingMask(twk::AutoresizingFlexibleWidth | twk::AutoresizingFlexibleHeight);
  view()->addSubview(launchView_);
}

void TWKViewController::createGapView() {
  auto webView = newTanwickViewWithFrame(view()->bounds());
  if (!webView) return;
  webView->setHidden(true);
  webView->setAutoresizingMask(twk::AutoresizingFlexibleWidth | twk::AutoresizingFlexibleHeight);
  view()->addSubview(webView);
  view()->sendSubviewToBack(webView);
}

std::optional<twk::Url> TWKViewController::appUrl() {
  std::weak_ptr<TWKCommandDelegateImpl> delegate = commandDelegate();
  return resolveStartPageURL(startPage(), wwwFolderName(), [delegate](const std::string& path) {
    auto held = delegate.lock();
    return held ? held->pathForResource(path) : std::nullopt;
  });
}

std::optional<twk::Url> TWKViewController::errorURL() {
  std::weak_ptr<TWKCommandDelegateImpl> delegate = commandDelegate();
  return resolveErrorURL(settings(), [delegate](const std::string& path) {
    auto held = delegate.lock();
    return held ? held->pathForResource(path) : std::nullopt;
  });
}

void TWKViewController::didReceiveMemoryWarning() {
  bool pending = false;
  for (const auto& [className, plugin] : pluginObjects()) {
    if (!plugin->hasPendingOperation()) continue;
    twk::log("Plugin '%@' has a pending operation, memory purge is delayed for didReceiveMemoryWarning.", className);
    pending = true;
  }
  if (!pending) twk::ViewController::didReceiveMemoryWarning();
}
