#include "app/create_services.hpp"

#include "host/settings.hpp"
#include "platform/foundation/ascii_case.hpp"

const std::vector<BundleService>& bundleServices() {
  static const std::vector<BundleService> services{
      {"console", "Console", "TWKLogger", false, "the page's log lines in the program's log"},
      {"file", "File", "TWKFile", false, "files of the application's data container under twkfile:// URLs"},
      {"storage", "NativeStorage", "NativeStorage", false, "a typed key-value store that survives restarts"},
      {"device", "Device", "TWKDevice", false, "what the machine is"},
      {"appversion", "AppVersion", "AppVersion", false, "the application's name and version"},
      {"statusbar", "StatusBar", "TWKStatusBar", false, "the strip at the top of the window"},
      {"keyboard", "Keyboard", "VessaKeyboard", true, "the on-screen keyboard's events"},
      {"media", "Media", "TWKSound", false, "playing and recording audio"},
      {"backgroundaudio", "BackgroundAudio", "BackgroundAudio", false, "audio that plays on in the background"},
      {"dialogs", "Notification", "TWKNotification", false, "native alert, confirm and prompt dialogs"},
      {"datepicker", "DatePicker", "DatePicker", false, "the native date picker"},
      {"capture", "Capture", "TWKCapture", false, "photos, movies and audio clips from the camera and microphone"},
      {"transitions", "NativePageTransitions", "NativePageTransitions", false, "native page transitions"},
      {"notification", "LocalNotification", "RMDLocalNotification", true,
       "local notifications, shown even while the application is closed"},
      {"badge", "Badge", "RMDBadge", false, "the number on the application"},
  };
  return services;
}

const BundleService& navigationFilterService() {
  static const BundleService filter{"navigation", "IntentAndNavigationFilter", "TWKIntentAndNavigationFilter", true,
                                    "decides every navigation of the page"};
  return filter;
}

const BundleService* findBundleService(const std::string& option) {
  const std::string lowered = twk::lowercase(option);
  // The typed names first: "notification" is the local notifications, not the dialogs' feature.
  for (const auto& service : bundleServices())
    if (lowered == service.option) return &service;
  for (const auto& service : bundleServices())
    if (lowered == twk::lowercase(service.feature)) return &service;
  return nullptr;
}
