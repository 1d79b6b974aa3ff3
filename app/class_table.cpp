#include "app/class_table.hpp"

#include "app/service_directory.hpp"
#include "host/logger.hpp"
#include "host/plugin_class_table.hpp"
#include "platform/notifications/notification_display.hpp"
#include "plugins/capture/capture.hpp"
#include "plugins/device/app_version.hpp"
#include "plugins/device/device.hpp"
#include "plugins/device/keyboard.hpp"
#include "plugins/device/native_storage.hpp"
#include "plugins/device/status_bar.hpp"
#include "plugins/dialogs/date_picker_plugin.hpp"
#include "plugins/dialogs/dialogs_plugin.hpp"
#include "plugins/file/file_plugin.hpp"
#include "plugins/media/background_audio.hpp"
#include "plugins/media/sound.hpp"
#include "plugins/notification/badge.hpp"
#include "plugins/notification/local_notification.hpp"
#include "plugins/transitions/native_page_transitions.hpp"
#include "webview/gesture_handler.hpp"
#include "webview/handle_open_url.hpp"
#include "webview/intent_and_navigation_filter.hpp"
#include "webview/launch_screen.hpp"
#include "webview/web_view_engine.hpp"

namespace {

template <typename P>
void addUnlessPresent(TWKPluginClassTable& table, const char* className) {
  if (!table.contains(className)) table.add<P>(className);
}

}  // namespace

void registerTanwickClasses() {
  auto& table = TWKPluginClassTable::shared();
  addUnlessPresent<TWKWebViewEngine>(table, "TWKWebViewEngine");
  addUnlessPresent<TWKLogger>(table, "TWKLogger");
  addUnlessPresent<NativeStorage>(table, "NativeStorage");
  addUnlessPresent<TWKFile>(table, "TWKFile");
  addUnlessPresent<TWKIntentAndNavigationFilter>(table, "TWKIntentAndNavigationFilter");
  addUnlessPresent<TWKHandleOpenURL>(table, "TWKHandleOpenURL");
  addUnlessPresent<TWKLaunchScreen>(table, "TWKLaunchScreen");
  addUnlessPresent<TWKGestureHandler>(table, "TWKGestureHandler");
  addUnlessPresent<TWKDevice>(table, "TWKDevice");
  addUnlessPresent<AppVersion>(table, "AppVersion");
  addUnlessPresent<TWKStatusBar>(table, "TWKStatusBar");
  addUnlessPresent<VessaKeyboard>(table, "VessaKeyboard");
  addUnlessPresent<TWKSound>(table, "TWKSound");
  addUnlessPresent<BackgroundAudio>(table, "BackgroundAudio");
  addUnlessPresent<TWKNotification>(table, "TWKNotification");
  addUnlessPresent<DatePicker>(table, "DatePicker");
  addUnlessPresent<TWKCapture>(table, "TWKCapture");
  // Offered where the program has a notification centre.
  if (twk::notificationDisplay()) {
    addUnlessPresent<RMDLocalNotification>(table, "RMDLocalNotification");
    addUnlessPresent<RMDBadge>(table, "RMDBadge");
  }
  addUnlessPresent<NativePageTransitions>(table, "NativePageTransitions");
  addUnlessPresent<TWKServiceDirectory>(table, TWKServiceDirectory::kClassName);
}
