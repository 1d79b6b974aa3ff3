#pragma once
// The application delegates: TWKAppDelegate creates the one window with a host view
// controller as its root and turns open-URL requests into the two open-URL
// notifications; AppDelegate, the application's own, chooses MainViewController.
#include "host/view_controller.hpp"
#include "platform/foundation/notification_center.hpp"
#include "platform/ui/application_delegate.hpp"
#include "platform/ui/window.hpp"

#include <memory>

class TWKAppDelegate : public twk::ApplicationDelegate {
 public:
  // Creates the window with the main screen's bounds and makes it key and visible,
  // with a plain TWKViewController as root unless one was chosen before. From then on
  // the page transitions hear the status bar's new height whenever its frame changes.
  // An answer to a notification in the launch options goes to the notification centre
  // first (UIApplicationLaunchOptionsLocalNotificationKey).
  bool didFinishLaunchingWithOptions(twk::Application& application, const Json& launchOptions) override;
  // Posts TWKPluginHandleOpenURLNotification (object: the URL), then
  // TWKPluginHandleOpenURLWithAppSourceAndAnnotationNotification (object: {"url",
  // "sourceApplication", "annotation"} as known). False, posting nothing, for an empty URL.
  bool openURL(twk::Application& application, const twk::Url& url, const Json& options) override;
  // All four orientations; the host view controller narrows them with its own list.
  twk::InterfaceOrientationMask supportedInterfaceOrientationsForWindow(twk::Application& application,
                                                                        const twk::Window* window) override;

  // The legacy notification callbacks are re-posted for the plug-ins that hear them
  // ("UIApplicationRegisterUserNotificationSettings" with the settings, "TWKLocalNotification"
  // with the notification, on the default centre) before the delegate's own handling.
  void didRegisterUserNotificationSettings(twk::Application& application, const Json& settings) final;
  void didReceiveLocalNotification(twk::Application& application, const Json& notification) final;

  const std::shared_ptr<twk::Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<twk::Window> window) { window_ = std::move(window); }
  const std::shared_ptr<TWKViewController>& viewController() const { return viewController_; }
  void setViewController(std::shared_ptr<TWKViewController> controller) { viewController_ = std::move(controller); }

 protected:
  // The delegate's own handling of the legacy callbacks, after the re-posting; nothing here.
  virtual void handleRegisteredUserNotificationSettings(twk::Application&, const Json& /*settings*/) {}
  virtual void handleLocalNotification(twk::Application&, const Json& /*notification*/) {}

 private:
  void statusBarFrameChanged();

  std::shared_ptr<twk::Window> window_;
  twk::Observation statusBarFrameObservation_;
  std::shared_ptr<TWKViewController> viewController_;
};

class AppDelegate : public TWKAppDelegate {
 public:
  // Chooses a MainViewController, then launches as TWKAppDelegate does.
  bool didFinishLaunchingWithOptions(twk::Application& application, const Json& launchOptions) override;
};
