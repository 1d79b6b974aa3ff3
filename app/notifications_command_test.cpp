#include "app/notifications_command.hpp"

#include "platform/foundation/scoped_environment_testing.hpp"

#include <gtest/gtest.h>

#include <ctime>

namespace {

twk::PendingNotification pending(const std::string& identifier, const std::string& title, std::optional<double> next,
                                 twk::NotificationTrigger trigger) {
  twk::NotificationRequest request;
  request.identifier = identifier;
  request.content.title = title;
  request.trigger = std::move(trigger);
  return {request, next};
}

twk::SystemTime at(double seconds) {
  return twk::SystemTime(std::chrono::duration_cast<twk::SystemTime::duration>(std::chrono::duration<double>(seconds)));
}

// 2027-01-03 06:00:00 UTC
constexpr double kNow = 1798956000;

}  // namespace

TEST(NotificationsCommand, ListsPendingWithTheirNextTimeAndDeliveredWithTheirTime) {
  twk::testing::ScopedEnvironment zone("TZ", "UTC");
  tzset();
  twk::NotificationStore store(":memory:");
  ASSERT_TRUE(store.putPending(pending("5", "Tea", kNow + 4, twk::TimeIntervalTrigger{4, false})).ok());
  ASSERT_TRUE(
      store.putPending(pending("6", "Supper \"hot\"", kNow + 3 * 3600 + 59, twk::TimeIntervalTrigger{3600, true}))
          .ok());
  ASSERT_TRUE(store.putPending(pending("7", "Home", std::nullopt, twk::LocationTrigger{})).ok());
  ASSERT_TRUE(store.putPending(pending("8", "Late", kNow - 120, twk::TimeIntervalTrigger{1, false})).ok());
  twk::DeliveredNotification shown{at(kNow - 3600),
                                   pending("3", "Hello", std::nullopt, twk::TimeIntervalTrigger{}).request};
  ASSERT_TRUE(store.putDelivered(shown).ok());

  EXPECT_EQ(notificationListing(store, at(kNow)),
            "Pending (4):\n"
            "  5  \"Tea\"  next 2027-01-03 06:00:04 +0000 (in 4 s)\n"
            "  6  \"Supper \"hot\"\"  next 2027-01-03 09:00:59 +0000 (in 3 h)\n"
            "  7  \"Home\"  no next time: no clock fires it (a region trigger, or one that has ended)\n"
            "  8  \"Late\"  next 2027-01-03 05:58:00 +0000 (due 2 min ago)\n"
            "Delivered (1):\n"
            "  3  \"Hello\"  shown 2027-01-03 05:00:00 +0000\n");
  tzset();
}

TEST(NotificationsCommand, AnEmptyStoreSaysSo) {
  twk::NotificationStore store(":memory:");
  EXPECT_EQ(notificationListing(store, at(kNow)), "Pending (0):\nDelivered (0):\n");
}
