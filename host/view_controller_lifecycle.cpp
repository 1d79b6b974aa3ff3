// The application's life cycle as the page sees it (document events), the launch
// view, and the temporary folder at termination.
#include "host/app_url_scheme.hpp"
#include "host/command_delegate_impl.hpp"
#include "host/launch_screen.hpp"
#include "host/settings.hpp"
#include "host/temporary_folder.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/container.hpp"
#include "platform/ui/device.hpp"
#include "platform/ui/ui_backend.hpp"

namespace {

constexpr double kReloadTimeoutSeconds = 20;

}  // namespace

bool TWKViewController::isUrlEmpty(const std::optional<twk::Url>& url) {
  return !url || url->absoluteString().empty() || url->absoluteString() == "about:blank";
}

bool TWKViewController::checkAndReinitViewUrl() {
  auto url = appUrl();
  if (!webViewEngine() || !isUrlEmpty(webViewEngine()->URL()) || isUrlEmpty(url)) return false;
  webViewEngine()->loadRequest(twk::URLRequest{*url, kReloadTimeoutSeconds});
  return true;
}

// "resign" and "pause" are evaluated before the handler returns: the application may
// be suspended before a later turn of the run loop comes.
void TWKViewController::onAppWillResignActive() {
  checkAndReinitViewUrl();
  commandDelegate()->evalJs("tanwick.fireDocumentEvent('resign');", false);
}

void TWKViewController::onAppDidEnterBackground() {
  checkAndReinitViewUrl();
  commandDelegate()->evalJs("tanwick.fireDocumentEvent('pause', null, true);", false);
}

void TWKViewController::onAppWillEnterForeground() {
  checkAndReinitViewUrl();
  commandDelegate()->evalJs("tanwick.fireDocumentEvent('resume');");
  // Old systems lose the pasteboard's text type across suspension; writing it back keeps it pasteable.
  auto& backend = twk::uiBackend();
  if (twk::compareVersions(backend.currentDevice().systemVersion, "11.0") < 0) {
    auto& pasteboard = backend.generalPasteboard();
    if (auto text = pasteboard.string()) pasteboard.setValueForPasteboardType(*text, "public.text");
  }
}

void TWKViewController::onAppDidBecomeActive() {
  checkAndReinitViewUrl();
  commandDelegate()->evalJs("tanwick.fireDocumentEvent('active');");
}

void TWKViewController::onWebViewPageDidLoad() {
  if (auto web = webView()) web->setHidden(false);
  if (tanwickBoolSettingForKey(settings(), "AutoHideSplashScreen", true)) showLaunchScreen(false);
}

void TWKViewController::showLaunchScreen(bool visible) {
  if (launchView_) fadeLaunchView(launchView_, settings(), visible);
}

void TWKViewController::onAppWillTerminate() {
  if (auto container = twk::Container::current()) clearTemporaryFolder(container->temporaryDirectory());
}

std::optional<std::string> TWKViewController::appURLScheme() const {
  auto bundle = twk::Bundle::mainBundle();
  return bundle ? ::appURLScheme(bundle->infoDictionary()) : std::nullopt;
}
