#pragma once
// What the application tells its delegate. Every operation has a default that does
// nothing (or accepts), so a delegate overrides only what it cares for.
#include "platform/foundation/json.hpp"
#include "platform/foundation/url.hpp"
#include "platform/ui/orientation.hpp"

#include <memory>

namespace twk {

class Application;
class Window;

// Key of the launch options: the URL the application was started to open, as text.
inline constexpr const char* UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
// Key of the launch options: the person's answer to a delivered notification that started
// the application, as {"identifier", "actionIdentifier", "userText" (when typed)}.
inline constexpr const char* UIApplicationLaunchOptionsLocalNotificationKey =
    "UIApplicationLaunchOptionsLocalNotificationKey";

// Keys of the options dictionary of an open-URL request.
inline constexpr const char* UIApplicationOpenURLOptionsSourceApplicationKey =
    "UIApplicationOpenURLOptionsSourceApplicationKey";
inline constexpr const char* UIApplicationOpenURLOptionsAnnotationKey = "UIApplicationOpenURLOptionsAnnotationKey";

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;

  virtual bool didFinishLaunchingWithOptions(Application&, const Json& /*launchOptions*/) { return true; }
  virtual void applicationWillResignActive(Application&) {}
  virtual void applicationDidEnterBackground(Application&) {}
  virtual void applicationWillEnterForeground(Application&) {}
  virtual void applicationDidBecomeActive(Application&) {}
  virtual void applicationWillTerminate(Application&) {}
  virtual void applicationDidReceiveMemoryWarning(Application&) {}
  // The platform's legacy notification callbacks.
  virtual void didRegisterUserNotificationSettings(Application&, const Json& /*settings*/) {}
  virtual void didReceiveLocalNotification(Application&, const Json& /*notification*/) {}
  // Another program asks this one to open a URL; answers whether it was accepted.
  virtual bool openURL(Application&, const Url& /*url*/, const Json& /*options*/) { return false; }
  virtual InterfaceOrientationMask supportedInterfaceOrientationsForWindow(Application&, const Window*) {
    return kInterfaceOrientationMaskAll;
  }
};

}  // namespace twk
