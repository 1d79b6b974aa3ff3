/*
 * Gives plug-ins their shared behaviour: subscriptions to host events, weak links to the host, and
 * lookup of their bundled texts and images. initWithWebViewEngine subscribes to the general events
 * and routes them to the virtual handlers; observeApplicationEvents later adds those that depend
 * on what the concrete class offers. Both go through observe, which stores the subscriptions in
 * the plug-in.
 */
#include "host/plugin.hpp"

#include "host/app_event_delegate.hpp"
#include "host/notifications.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/ui/application_notifications.hpp"

#include <filesystem>

TWKPlugin::TWKPlugin(std::string className) : className_(std::move(className)) {}

void TWKPlugin::initWithWebViewEngine(const std::shared_ptr<TWKWebViewEngineProtocol>& engine) {
  // Handlers capture `this`: the observations end with the plug-in, so they never outlive it.
  observe(UIApplicationWillTerminateNotification, nullptr, [this](const twk::Notification&) { onAppTerminate(); });
  observe(UIApplicationDidReceiveMemoryWarningNotification, nullptr,
          [this](const twk::Notification&) { onMemoryWarning(); });
  observe(TWKPluginHandleOpenURLNotification, nullptr, [this](const twk::Notification& n) { handleOpenURL(n); });
  observe(TWKPluginHandleOpenURLWithAppSourceAndAnnotationNotification, nullptr,
          [this](const twk::Notification& n) { handleOpenURLWithApplicationSourceAndAnnotation(n); });
  // Only resets of our own web view; without one, the filter matches no sender.
  auto ownWebView = engine ? engine->engineWebView() : nullptr;
  // Only the address matters: it stands for a sender that never posts. A null filter, as used for
  // the other events, would not limit the sender. The filter is fixed here, so a later
  // setWebViewEngine does not change which resets are heard.
  static const char noWebView = 0;
  observe(TWKPluginResetNotification, ownWebView ? static_cast<const void*>(ownWebView.get()) : &noWebView,
          [this](const twk::Notification&) { onReset(); });
  webViewEngine_ = engine;
}

// The observations stay until the plug-in is destroyed, so a handler can still run after this and
// must expect viewController() and commandDelegate() to be null.
void TWKPlugin::dispose() {
  viewController_.reset();
  commandDelegate_.reset();
}

const TWKActionTable& TWKPlugin::actions() const {
  static const TWKActionTable none;
  return none;
}

std::shared_ptr<twk::View> TWKPlugin::webView() const {
  auto engine = webViewEngine();
  return engine ? engine->engineWebView() : nullptr;
}

std::optional<std::string> TWKPlugin::pluginLocalizedString(const std::string& key) const {
  auto bundle = twk::Bundle::pluginBundle(className_);
  return bundle ? bundle->localizedStringForKey(key) : std::nullopt;
}

std::optional<twk::Url> TWKPlugin::pluginImageResource(const std::string& name) const {
  auto main = twk::Bundle::mainBundle();
  if (!main) return std::nullopt;
  const std::string resource = className_ + ".bundle/" + name;
  // The exact name wins: "icon" is tried as it stands before "icon.png", while "icon.jpg" gets no
  // second try.
  if (auto url = main->URLForResource(resource)) return url;
  if (std::filesystem::path(name).has_extension()) return std::nullopt;
  return main->URLForResource(resource, "png");
}

bool TWKPlugin::hearsApplicationEvents() const {
  // The name test admits a class that does not adopt the interface; addObserver then skips the
  // handlers it does not offer.
  return className_ == "RMDLocalNotification" || dynamic_cast<const RMDAppEventDelegate*>(this) != nullptr;
}

// Every call adds a further set of observers, so calling this twice would deliver each event
// twice.
void TWKPlugin::observeApplicationEvents() {
  addObserver(&TWKLocalNotificationHandler::didReceiveLocalNotification, TWKLocalNotification);
  addObserver(&TWKLaunchHandler::didFinishLaunchingWithOptions, UIApplicationDidFinishLaunchingNotification);
  addObserver(&TWKUserNotificationSettingsHandler::didRegisterUserNotificationSettings,
              UIApplicationRegisterUserNotificationSettings);
}

void TWKPlugin::observe(std::string name, const void* senderFilter, twk::NotificationCenter::Handler handler) {
  // The returned observation must be kept, as the subscription lasts only as long as it does.
  observations_.push_back(
      twk::NotificationCenter::defaultCenter().addObserver(std::move(name), senderFilter, std::move(handler)));
}
