#pragma once
// Plug-ins that hear the application's notification events. A plug-in class that adopts
// RMDAppEventDelegate (or is the local-notification plug-in) gets, once initialised,
// observers for the three events below, each only when it offers the handler for it by
// also adopting the handler's interface. Each handler gets the notification as posted:
//
//   "TWKLocalNotification"                              TWKLocalNotificationHandler
//   UIApplicationDidFinishLaunchingNotification         TWKLaunchHandler
//   "UIApplicationRegisterUserNotificationSettings"     TWKUserNotificationSettingsHandler
#include "platform/foundation/notification_center.hpp"

class RMDAppEventDelegate {
 public:
  virtual ~RMDAppEventDelegate() = default;
};

class TWKLocalNotificationHandler {
 public:
  virtual ~TWKLocalNotificationHandler() = default;
  // The object: the received notification.
  virtual void didReceiveLocalNotification(const twk::Notification& notification) = 0;
};

class TWKLaunchHandler {
 public:
  virtual ~TWKLaunchHandler() = default;
  // The object: the launch options.
  virtual void didFinishLaunchingWithOptions(const twk::Notification& notification) = 0;
};

class TWKUserNotificationSettingsHandler {
 public:
  virtual ~TWKUserNotificationSettingsHandler() = default;
  // The object: the registered notification settings.
  virtual void didRegisterUserNotificationSettings(const twk::Notification& notification) = 0;
};
