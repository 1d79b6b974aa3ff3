#include "app/app_delegate.hpp"

#include "app/main_view_controller.hpp"
#include "app/status_strip.hpp"
#include "host/notifications.hpp"
#include "platform/foundation/notification_center.hpp"
#include "platform/notifications/user_notification_center.hpp"
#include "platform/ui/ui_backend.hpp"
#include "plugins/transitions/native_page_transitions.hpp"

#include <cmath>

bool TWKAppDelegate::didFinishLaunchingWithOptions(twk::Application&, const Json& launchOptions) {
  // The centre keeps the answer until the notification plug-in listens.
  if (auto response = launchOptions.find(twk::UIApplicationLaunchOptionsLocalNotificationKey);
      response != launchOptions.end())
    twk::receiveHandedOverResponse(*response);
  window_ = std::make_shared<twk::Window>(twk::uiBackend().mainScreen().bounds);
  window_->setAutoresizesSubviews(true);
  if (!viewController_) viewController_ = TWKViewController::create();
  window_->setRootViewController(viewController_);
  window_->makeKeyAndVisible();
  // The bundle's configuration has been read as the window took its root controller.
  twk::uiBackend().statusBar().setHidden(!showsStatusStrip(viewController_->pluginsMap(), viewController_->settings(),
                                                           twk::uiBackend().mainScreen().bounds.size));
  statusBarFrameObservation_ = twk::NotificationCenter::defaultCenter().addObserver(
      twk::UIApplicationDidChangeStatusBarFrameNotification, nullptr,
      [this](const twk::Notification&) { statusBarFrameChanged(); });
  return true;
}

// Looks the plug-in up by name on each change, so no pointer to it is kept. The cast gives null
// when there is no such plug-in or another class holds the name, and the change is then ignored.
// The height is cut to whole pixels, so 24.7 becomes 24.
void TWKAppDelegate::statusBarFrameChanged() {
  auto transitions =
      std::dynamic_pointer_cast<NativePageTransitions>(viewController_->getCommandInstance("NativePageTransitions"));
  if (transitions)
    transitions->setWebViewPushedDownPixels(
        static_cast<int>(std::trunc(twk::uiBackend().statusBar().frame().size.height)));
}

bool TWKAppDelegate::openURL(twk::Application&, const twk::Url& url, const Json& options) {
  if (url.absoluteString().empty()) return false;
  Json dictionary{{"url", url.absoluteString()}};
  if (auto source = options.find(twk::UIApplicationOpenURLOptionsSourceApplicationKey); source != options.end())
    dictionary["sourceApplication"] = *source;
  if (auto annotation = options.find(twk::UIApplicationOpenURLOptionsAnnotationKey); annotation != options.end())
    dictionary["annotation"] = *annotation;
  // Delivered synchronously: every plug-in has seen the URL before the dictionary comes.
  auto& center = twk::NotificationCenter::defaultCenter();
  // Observers read the payload by its exact type: a Url here, a Json object in the next post.
  center.post(TWKPluginHandleOpenURLNotification, nullptr, url);
  center.post(TWKPluginHandleOpenURLWithAppSourceAndAnnotationNotification, nullptr, dictionary);
  return true;
}

void TWKAppDelegate::didRegisterUserNotificationSettings(twk::Application& application, const Json& settings) {
  twk::NotificationCenter::defaultCenter().post(UIApplicationRegisterUserNotificationSettings, nullptr, settings);
  handleRegisteredUserNotificationSettings(application, settings);
}

void TWKAppDelegate::didReceiveLocalNotification(twk::Application& application, const Json& notification) {
  twk::NotificationCenter::defaultCenter().post(TWKLocalNotification, nullptr, notification);
  handleLocalNotification(application, notification);
}

twk::InterfaceOrientationMask TWKAppDelegate::supportedInterfaceOrientationsForWindow(twk::Application&,
                                                                                      const twk::Window*) {
  return twk::kInterfaceOrientationMaskAll;
}

bool AppDelegate::didFinishLaunchingWithOptions(twk::Application& application, const Json& launchOptions) {
  // Has to come before the base launch, which would otherwise create a plain host.
  setViewController(TWKViewController::create<MainViewController>());
  return TWKAppDelegate::didFinishLaunchingWithOptions(application, launchOptions);
}
