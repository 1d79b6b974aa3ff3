#include "app/class_table.hpp"

#include "host/logger.hpp"
#include "host/plugin_class_table.hpp"
#include "host/view_controller_testing.hpp"
#include "platform/headless/headless_notification_display.hpp"
#include "plugins/device/native_storage.hpp"
#include "plugins/file/file_plugin.hpp"
#include "webview/gesture_handler.hpp"
#include "webview/handle_open_url.hpp"
#include "webview/intent_and_navigation_filter.hpp"
#include "webview/launch_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ClassTable, ShipsTheEngineAndThePluginsAndKeepsClassesRegisteredBefore) {
  auto& table = TWKPluginClassTable::shared();
  // An application's own engine, registered before the program fills the table.
  table.add<TWKTestEngine>("TWKWebViewEngine");
  // Other code in this process may have registered these names already. Removing them makes sure
  // that the checks below see what the registration itself adds.
  table.remove("TWKLogger");
  table.remove("NativeStorage");
  table.remove("TWKFile");

  registerTanwickClasses();

  // Getting the test engine back proves that the existing entry was kept, not overwritten.
  EXPECT_NE(std::dynamic_pointer_cast<TWKTestEngine>(table.create("TWKWebViewEngine")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<TWKLogger>(table.create("TWKLogger")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<NativeStorage>(table.create("NativeStorage")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<TWKFile>(table.create("TWKFile")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<TWKIntentAndNavigationFilter>(table.create("TWKIntentAndNavigationFilter")),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<TWKHandleOpenURL>(table.create("TWKHandleOpenURL")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<TWKLaunchScreen>(table.create("TWKLaunchScreen")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<TWKGestureHandler>(table.create("TWKGestureHandler")), nullptr);

  // With the name free again, a second run has to fill it, while the entries from the first run
  // stay.
  table.remove("TWKWebViewEngine");
  registerTanwickClasses();
  EXPECT_TRUE(table.contains("TWKWebViewEngine"));
  // Leaves the shared table without an engine entry, so later tests do not pick up this one.
  table.remove("TWKWebViewEngine");
}

TEST(ClassTable, NamesEveryClassTheProgramWithANotificationCentreCanCreate) {
  auto previous = twk::notificationDisplay();
  twk::setNotificationDisplay(std::make_shared<twk::HeadlessNotificationDisplay>());
  registerTanwickClasses();
  const auto names = tanwickClassNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "RMDLocalNotification"), names.end());
  for (const auto& name : names) EXPECT_TRUE(TWKPluginClassTable::shared().contains(name)) << name;
  twk::setNotificationDisplay(previous);
}
