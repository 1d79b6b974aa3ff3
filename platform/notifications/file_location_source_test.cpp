#include "platform/notifications/file_location_source.hpp"

#include "platform/foundation/permission_store.hpp"
#include "platform/headless/headless_notification_display.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/notifications/user_notification_center.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace twk {
namespace {

TEST(FileLocationSource, ReadsTheLastPositionOfTheFile) {
  using Position = std::optional<std::pair<double, double>>;
  EXPECT_EQ(FileLocationSource::positionInText("52.52 13.405\n"), Position(std::pair(52.52, 13.405)));
  EXPECT_EQ(FileLocationSource::positionInText("1 2\n3 4\n"), Position(std::pair(3.0, 4.0)));
  // Neither the line without a number nor the latitude beyond 90 replaces the first position.
  EXPECT_EQ(FileLocationSource::positionInText("1 2\nnorth 4\n95 0\n"), Position(std::pair(1.0, 2.0)));
  EXPECT_EQ(FileLocationSource::positionInText(""), std::nullopt);
}

TEST(FileLocationSource, NewPositionsInTheFileReachTheRegionTriggers) {
  auto loop = HeadlessRunLoop::install();
  const auto file = std::filesystem::temp_directory_path() / ("twk-location-" + std::to_string(getpid()));
  const auto permissions =
      std::filesystem::temp_directory_path() / ("twk-location-permissions-" + std::to_string(getpid()));
  PermissionStore::setCurrent(std::make_shared<PermissionStore>(permissions / "permissions.sqlite"));
  auto display = std::make_shared<HeadlessNotificationDisplay>();
  auto center = std::make_shared<UserNotificationCenter>(std::make_unique<NotificationStore>(":memory:"), display);
  NotificationRequest request;
  request.identifier = "1";
  request.trigger = LocationTrigger{{52.52, 13.405, 500, "1", true, false}, false};
  ASSERT_TRUE(center->addNotificationRequest(request));
  loop->runUntilIdle();
  {
    std::ofstream(file) << "52.54 13.405\n";
    auto source = std::make_shared<FileLocationSource>(file.string());
    center->setLocationSource(source);
    loop->runUntilIdle();
    EXPECT_EQ(center->deliveredNotifications().size(), 0u);
    std::ofstream(file) << "52.5201 13.405\n";
    loop->advance(1);
    EXPECT_EQ(center->deliveredNotifications().size(), 1u);
  }
  // The source has ended: its timer with it.
  EXPECT_EQ(loop->pendingTimers(), 0u);
  std::filesystem::remove(file);
  PermissionStore::setCurrent(nullptr);
  std::filesystem::remove_all(permissions);
}

}  // namespace
}  // namespace twk
