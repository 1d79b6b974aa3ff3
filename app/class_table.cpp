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

#include <functional>
#include <memory>

namespace {

struct ShippedClass {
  const char* name;
  TWKPluginClassTable::Factory factory;
  // Offered only where the program has a notification centre.
  bool needsNotificationCentre = false;
};

template <typename P>
ShippedClass shipped(const char* name, bool needsNotificationCentre = false) {
  return {name, [] { return std::make_shared<P>(); }, needsNotificationCentre};
}

const std::vector<ShippedClass>& shippedClasses() {
  static const std::vector<ShippedClass> classes{
      shipped<TWKWebViewEngine>("TWKWebViewEngine"),
      shipped<TWKLogger>("TWKLogger"),
      shipped<NativeStorage>("NativeStorage"),
      shipped<TWKFile>("TWKFile"),
      shipped<TWKIntentAndNavigationFilter>("TWKIntentAndNavigationFilter"),
      shipped<TWKHandleOpenURL>("TWKHandleOpenURL"),
      shipped<TWKLaunchScreen>("TWKLaunchScreen"),
      shipped<TWKGestureHandler>("TWKGestureHandler"),
      shipped<TWKDevice>("TWKDevice"),
      shipped<AppVersion>("AppVersion"),
      shipped<TWKStatusBar>("TWKStatusBar"),
      shipped<VessaKeyboard>("VessaKeyboard"),
      shipped<TWKSound>("TWKSound"),
      shipped<BackgroundAudio>("BackgroundAudio"),
      shipped<TWKNotification>("TWKNotification"),
      shipped<DatePicker>("DatePicker"),
      shipped<TWKCapture>("TWKCapture"),
      shipped<RMDLocalNotification>("RMDLocalNotification", true),
      shipped<RMDBadge>("RMDBadge", true),
      shipped<NativePageTransitions>("NativePageTransitions"),
      shipped<TWKServiceDirectory>(TWKServiceDirectory::kClassName),
  };
  return classes;
}

}  // namespace

void registerTanwickClasses() {
  auto& table = TWKPluginClassTable::shared();
  const bool withNotificationCentre = twk::notificationDisplay() != nullptr;
  for (const auto& shippedClass : shippedClasses()) {
    if (shippedClass.needsNotificationCentre && !withNotificationCentre) continue;
    if (!table.contains(shippedClass.name)) table.add(shippedClass.name, shippedClass.factory);
  }
}

std::vector<std::string> tanwickClassNames() {
  std::vector<std::string> names;
  for (const auto& shippedClass : shippedClasses()) names.emplace_back(shippedClass.name);
  return names;
}
