#include "app/delivery_autostart.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/scoped_environment_testing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using twk::testing::ScopedEnvironment;

namespace {

const DeliveryTimer kTimer{"tanwick-deliver-org.example.tea", "/usr/bin/tanwick", "/apps/tea time", "/data/100%"};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(DeliveryAutostart, WithoutAServiceManagerTheNextLoginDeliversWhatIsPendingAndItIsSaidOnce) {
  twk::TemporaryDirectory dir;
  ScopedEnvironment config("XDG_CONFIG_HOME", dir.pathOf("config"));
  ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.pathOf("no-manager"));
  ScopedEnvironment systemctl("TANWICK_SYSTEMCTL", "");
  ScopedEnvironment systemdRun("TANWICK_SYSTEMD_RUN", "");
  setDeliveryFallback(armAutostartDelivery);
  const auto entry = dir.pathOf("config/autostart/tanwick-deliver-org.example.tea.desktop");
  EXPECT_EQ(deliveryAutostartPath(kTimer), entry);

  twk::LogCapture log;
  armNextDelivery(kTimer, std::chrono::system_clock::now());
  armNextDelivery(kTimer, std::chrono::system_clock::now());
  EXPECT_EQ(readFile(entry),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Tanwick notifications of /apps/tea time\n"
            "Exec=/usr/bin/tanwick deliver \"/apps/tea time\" --data-dir /data/100%%\n"
            "NoDisplay=true\n"
            "Terminal=false\n");
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "Notifications: no user service manager is reachable, so nothing can start the program "
                             "at a notification's time; what comes due while the application is closed is shown at "
                             "the next login (autostart entry " +
                             entry + ")"});

  armNextDelivery(kTimer, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(entry));
  setDeliveryFallback(nullptr);
}
