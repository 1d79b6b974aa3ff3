#include "platform/notifications/notification_calendar.hpp"

#include <gtest/gtest.h>

#include <unicode/timezone.h>
#include <cstdlib>
#include <ctime>

namespace twk {
namespace {

// Sets the process time zone for one test and restores the previous one after it.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // Copied into a string at once, since the setenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    apply();
  }
  ~ScopedTimeZone() {
    // An empty previous_ means TZ was not set at all, which is restored by unsetting it.
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    apply();
  }

 private:
  // The C library and ICU each cache the zone, so after a change of TZ both must be told. ICU
  // takes ownership of the adopted zone.
  static void apply() {
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
  }
  std::optional<std::string> previous_;
};

// An instant written as UTC text "YYYY-MM-DD hh:mm:ss".
SystemTime utc(const char* text) {
  std::tm tm{};
  strptime(text, "%Y-%m-%d %H:%M:%S", &tm);
  // timegm reads the fields as UTC whatever TZ says; mktime would shift them by the zone under
  // test.
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

std::string utcText(std::optional<SystemTime> date) {
  if (!date) return "none";
  const std::time_t t = std::chrono::system_clock::to_time_t(*date);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", std::gmtime(&t));
  return buffer;
}

TEST(NotificationCalendar, ComponentsFollowTheUnitMaskInTheProcessTimeZone) {
  ScopedTimeZone zone("Europe/Berlin");
  // Wednesday 2026-06-03 08:30:15 in Berlin (summer time, UTC+2).
  const auto date = utc("2026-06-03 06:30:15");
  // 736 is 32 + 64 + 128 + 512, four bits for the four fields expected. Weekdays count from Sunday
  // as 1, so Wednesday is 4.
  const auto week = componentsOfDate(date, 736);
  EXPECT_EQ(week, (DateComponents{.hour = 8, .minute = 30, .second = 15, .weekday = 4}));
  // 252 is 4 + 8 + 16 + 32 + 64 + 128: six bits, six fields, and the weekday stays unset.
  const auto full = componentsOfDate(date, 252);
  EXPECT_EQ(full, (DateComponents{.year = 2026, .month = 6, .day = 3, .hour = 8, .minute = 30, .second = 15}));
  EXPECT_EQ(componentsOfDate(date, 128), (DateComponents{.second = 15}));
}

struct NextCase {
  const char* name;
  const char* zone;
  DateComponents components;
  const char* after;     // UTC
  const char* expected;  // UTC, or "none"
};

TEST(NotificationCalendar, NextMatchingDate) {
  // clang-format off
  const NextCase cases[] = {
      {"daily, later today", "UTC", {.hour = 9, .minute = 0, .second = 0}, "2026-03-10 08:00:00", "2026-03-10 09:00:00"},
      {"daily, exactly now is not next", "UTC", {.hour = 9, .minute = 0, .second = 0}, "2026-03-10 09:00:00",
       "2026-03-11 09:00:00"},
      {"daily across the spring change", "Europe/Berlin", {.hour = 9, .minute = 0, .second = 0},
       "2026-03-28 08:00:00", "2026-03-29 07:00:00"},
      {"daily across the autumn change", "Europe/Berlin", {.hour = 9, .minute = 0, .second = 0},
       "2026-10-24 07:00:00", "2026-10-25 08:00:00"},
      {"a skipped wall time fires when the clocks jump", "Europe/Berlin", {.hour = 2, .minute = 30, .second = 0},
       "2026-03-28 12:00:00", "2026-03-29 01:00:00"},
      {"a repeated wall time fires once", "Europe/Berlin", {.hour = 2, .minute = 30, .second = 0},
       "2026-10-25 00:30:00", "2026-10-26 01:30:00"},
      {"day 31 skips short months", "UTC", {.day = 31, .hour = 0, .minute = 0, .second = 0}, "2026-04-01 00:00:00",
       "2026-05-31 00:00:00"},
      {"29 February waits for a leap year", "UTC", {.month = 2, .day = 29, .hour = 12, .minute = 0, .second = 0},
       "2026-01-01 00:00:00", "2028-02-29 12:00:00"},
      {"weekly on Sunday", "UTC", {.hour = 9, .second = 0, .weekday = 1}, "2026-06-03 00:00:00",
       "2026-06-07 09:00:00"},
      {"every minute at second 0", "UTC", {.second = 0}, "2026-06-03 10:15:30", "2026-06-03 10:16:00"},
      {"a full date in the past", "UTC", {.year = 2025, .month = 1, .day = 1, .hour = 0, .minute = 0, .second = 0},
       "2026-06-03 00:00:00", "none"},
      {"the second Tuesday of a month", "UTC", {.hour = 0, .minute = 0, .second = 0, .weekday = 3, .weekdayOrdinal = 2},
       "2026-06-01 00:00:00", "2026-06-09 00:00:00"},
      {"an impossible date", "UTC", {.month = 2, .day = 30, .second = 0}, "2026-06-01 00:00:00", "none"},
      {"a full date years away", "Europe/Berlin",
       {.year = 2040, .month = 5, .day = 6, .hour = 9, .minute = 0, .second = 0}, "2026-06-03 00:00:00",
       "2040-05-06 07:00:00"},
      {"the first of a month years away", "UTC", {.year = 2051, .day = 1, .hour = 0, .minute = 0, .second = 0},
       "2026-06-03 00:00:00", "2051-01-01 00:00:00"},
      {"weekday 0, which no day has", "UTC", {.hour = 9, .second = 0, .weekday = 0}, "2026-06-03 00:00:00", "none"},
  };
  // clang-format on
  for (const auto& c : cases) {
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(utcText(nextDateMatching(c.components, utc(c.after))), c.expected) << c.name;
  }
}

TEST(NotificationCalendar, ComponentsNamingTheirZoneIgnoreTheProcessZone) {
  ScopedTimeZone zone("UTC");
  DateComponents components{.hour = 9, .minute = 0, .second = 0, .timeZone = "America/New_York"};
  // New York is at UTC-4 in June, so 09:00 there is 13:00 UTC; the process zone would have given
  // 09:00.
  EXPECT_EQ(utcText(nextDateMatching(components, utc("2026-06-03 00:00:00"))), "2026-06-03 13:00:00");
}

}  // namespace
}  // namespace twk
