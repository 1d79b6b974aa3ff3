#include "platform/notifications/notification_dates.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace twk {
namespace {

TEST(NotificationDates, DatesBeyondTheClockSaturateInsteadOfWrappingRound) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const SystemTime now = dateOfSeconds(1767225600);  // 2026-01-01
  const struct {
    const char* name;
    SystemTime date;
    double seconds;
  } cases[] = {
      {"an ordinary date", dateOfSeconds(1767225600.5), 1767225600.5},
      {"in 1000 years", addingSeconds(now, 1000 * 365 * 86400.0), kLatestTriggerSeconds},
      {"in 300 years", addingSeconds(now, 300 * 365 * 86400.0), kLatestTriggerSeconds},
      {"1000 years ago", addingSeconds(now, -1000 * 365 * 86400.0), kEarliestTriggerSeconds},
      {"a huge interval", addingSeconds(now, 1e300), kLatestTriggerSeconds},
      {"an infinite interval", addingSeconds(now, kInfinity), kLatestTriggerSeconds},
      {"no number", addingSeconds(now, std::numeric_limits<double>::quiet_NaN()), kLatestTriggerSeconds},
      {"far future", dateOfSeconds(1e300), kLatestTriggerSeconds},
      {"far past", dateOfSeconds(-1e300), kEarliestTriggerSeconds},
      {"minus infinity", dateOfSeconds(-kInfinity), kEarliestTriggerSeconds},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(secondsSince1970(c.date), c.seconds) << c.name;
    if (c.seconds == kLatestTriggerSeconds) {
      EXPECT_GT(c.date, now) << c.name;
    }
  }
}

}  // namespace
}  // namespace twk
