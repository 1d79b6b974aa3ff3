#include "app/check_preferences.hpp"

const std::vector<std::string>& knownPreferenceNames() {
  static const std::vector<std::string> names{
      "AllowBackForwardNavigationGestures",
      "AllowInlineMediaPlayback",
      "AllowNewWindows",
      "AllowWebInspector",
      "AppendUserAgent",
      "AutoHideSplashScreen",
      "BackupWebStorage",
      "ErrorUrl",
      "FadeSplashScreenDuration",
      "hostname",
      "iosExtraFilesystems",
      "iosPersistentFileLocation",
      "keepavaudiosessionalwaysactive",
      "LogWebConsole",
      "MediaTypesRequiringUserActionForPlayback",
      "MinimumFontSize",
      "OverrideUserAgent",
      "PhotoLibraryDirectory",
      "scheme",
      "ShowStatusBar",
      "SplashScreenDelay",
      "StatusBarBackgroundColor",
      "StatusBarDefaultScrollToTop",
      "StatusBarOverlaysWebView",
      "StatusBarStyle",
      "suppresses3dtouchgesture",
      "suppresseslongpressgesture",
      "TanwickDefaultWebViewEngine",
      "TanwickWebViewEngine",
  };
  return names;
}
