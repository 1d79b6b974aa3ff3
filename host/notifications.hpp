#pragma once
// Names of the notifications that carry life-cycle events between the host and the plug-ins.

inline constexpr const char* TWKPageDidLoadNotification = "TWKPageDidLoadNotification";
inline constexpr const char* TWKPluginResetNotification = "TWKPluginResetNotification";
inline constexpr const char* TWKPluginHandleOpenURLNotification = "TWKPluginHandleOpenURLNotification";
inline constexpr const char* TWKPluginHandleOpenURLWithAppSourceAndAnnotationNotification =
    "TWKPluginHandleOpenURLWithAppSourceAndAnnotationNotification";
inline constexpr const char* TWKViewWillAppearNotification = "TWKViewWillAppearNotification";
inline constexpr const char* TWKViewDidAppearNotification = "TWKViewDidAppearNotification";
inline constexpr const char* TWKViewWillDisappearNotification = "TWKViewWillDisappearNotification";
inline constexpr const char* TWKViewDidDisappearNotification = "TWKViewDidDisappearNotification";
inline constexpr const char* TWKViewWillLayoutSubviewsNotification = "TWKViewWillLayoutSubviewsNotification";
inline constexpr const char* TWKViewDidLayoutSubviewsNotification = "TWKViewDidLayoutSubviewsNotification";
inline constexpr const char* TWKViewWillTransitionToSizeNotification = "TWKViewWillTransitionToSizeNotification";
// Re-posted by the application delegate from the platform's legacy notification callbacks;
// the object is the received notification / the registered settings.
inline constexpr const char* TWKLocalNotification = "TWKLocalNotification";
inline constexpr const char* UIApplicationRegisterUserNotificationSettings =
    "UIApplicationRegisterUserNotificationSettings";
