#include "host/view_controller.hpp"

#include "host/command_delegate_impl.hpp"
#include "host/command_queue.hpp"
#include "host/interface_orientations.hpp"
#include "host/notifications.hpp"
#include "host/startup_diagnostics.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/rule_checks.hpp"
#include "platform/ui/application_notifications.hpp"
#include "platform/ui/ui_backend.hpp"

#include <filesystem>

namespace {

Json mainInfoDictionary() {
  auto bundle = twk::Bundle::mainBundle();
  return bundle ? bundle->infoDictionary() : Json::object();
}

}  // namespace

void TWKViewController::construct() {
  // A second run would add every observer again, and each event would then be handled twice.
  if (initialized_) return;
  createBridge();
  observeApplication();

  const Json info = mainInfoDictionary();
  // A directory set earlier, for instance by a subclass constructor, is kept; the same goes for
  // the executable name below.
  if (auto bundle = twk::Bundle::mainBundle(); bundle && bundleDirectory().empty())
    setBundleDirectory(bundle->bundlePath());
  if (auto executable = info.find("CFBundleExecutable");
      executable != info.end() && executable->is_string() && bundleExecutable().empty())
    setBundleExecutable(executable->get<std::string>());
  auto orientations = info.find("UISupportedInterfaceOrientations");
  supportedOrientations_ = parseInterfaceOrientations(orientations == info.end() ? Json() : *orientations);

  const twk::Device device = twk::uiBackend().currentDevice();
  printVersion();
  printMultitaskingInfo(device, info);
  printPlatformVersionWarning(device.systemVersion);
  initialized_ = true;
}

void TWKViewController::observeApplication() {
  // The handlers capture `this`: the observations end with the controller.
  auto& center = twk::NotificationCenter::defaultCenter();
  // The null sender matches a post from whichever object sends it, such as a page-load post that
  // names the web view.
  const auto on = [&](const char* name, void (TWKViewController::*handler)()) {
    observations_.push_back(
        center.addObserver(name, nullptr, [this, handler](const twk::Notification&) { (this->*handler)(); }));
  };
  on(UIApplicationWillTerminateNotification, &TWKViewController::onAppWillTerminate);
  on(UIApplicationWillResignActiveNotification, &TWKViewController::onAppWillResignActive);
  on(UIApplicationDidBecomeActiveNotification, &TWKViewController::onAppDidBecomeActive);
  on(UIApplicationWillEnterForegroundNotification, &TWKViewController::onAppWillEnterForeground);
  on(UIApplicationDidEnterBackgroundNotification, &TWKViewController::onAppDidEnterBackground);
  on(TWKPageDidLoadNotification, &TWKViewController::onWebViewPageDidLoad);
}

TWKViewController::~TWKViewController() {
  // Goes first so that nothing posted during the rest of the teardown calls back into a
  // half-destroyed controller.
  observations_.clear();
  if (commandQueue_) commandQueue_->dispose();
  disposePlugins();
  if (webViewEngine_) {
    // Held in a local pointer so the view is still there to detach after the blank page is loaded.
    auto webView = webViewEngine_->engineWebView();
    webViewEngine_->loadHTMLString("about:blank", std::nullopt);
    if (webView) webView->removeFromSuperview();
  }
  webViewEngine_.reset();
}

void TWKViewController::createBridge() {
  // The delegate takes the queue from the host, so the queue comes first; the engine
  // comes after both (setWebViewEngine).
  TWK_VERIFY(!commandQueue_ && !commandDelegate_ && !webViewEngine_);
  commandQueue_ = makeCommandQueue();
  TWK_VERIFY(commandQueue_);
  commandDelegate_ = makeCommandDelegate();
  TWK_VERIFY(commandDelegate_);
}

void TWKViewController::setWebViewEngine(std::shared_ptr<TWKWebViewEngineProtocol> engine) {
  TWK_VERIFY(!engine || (commandQueue_ && commandDelegate_));
  webViewEngine_ = std::move(engine);
}

std::shared_ptr<TWKCommandQueue> TWKViewController::makeCommandQueue() {
  // A strong pointer here would form a cycle, since the controller owns the queue, and neither
  // would be destroyed.
  return std::make_shared<TWKCommandQueue>(weak_from_this());
}

std::shared_ptr<TWKCommandDelegateImpl> TWKViewController::makeCommandDelegate() {
  return std::make_shared<TWKCommandDelegateImpl>(weak_from_this());
}

std::shared_ptr<twk::View> TWKViewController::webView() const {
  return webViewEngine_ ? webViewEngine_->engineWebView() : nullptr;
}

std::optional<std::string> TWKViewController::pathForBundleResource(const std::string& name, const std::string& type,
                                                                    const std::string& directory) const {
  if (name.empty()) return std::nullopt;
  // Name "index", type "html" and directory "www" give <bundle>/www/index.html.
  auto path = std::filesystem::path(bundleDirectory_) / directory / (type.empty() ? name : name + "." + type);
  // With an error code, a path that cannot be examined counts as absent instead of throwing.
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  return path.lexically_normal().string();
}
