#include "platform/notifications/notification_calendar.hpp"

#include "platform/notifications/notification_dates.hpp"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>

namespace twk {

namespace {

// Leap days and weekday/date coincidences repeat within this span.
constexpr int kSearchDays = 8 * 366;

std::unique_ptr<icu::Calendar> makeCalendar(const std::string& timeZone) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::TimeZone> zone(timeZone.empty() ? icu::TimeZone::createDefault()
                                                       : icu::TimeZone::createTimeZone(timeZone.c_str()));
  auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
  if (U_FAILURE(status)) return nullptr;
  calendar->setFirstDayOfWeek(UCAL_MONDAY);
  calendar->setMinimalDaysInFirstWeek(1);
  // A wall time the clocks skip reads as the moment they jump; one they repeat reads as
  // its first occurrence, so a trigger fires once in the repeated hour.
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  return calendar;
}

UDate toUDate(SystemTime date) {
  return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

SystemTime fromUDate(UDate date) { return dateOfSeconds(date / 1000); }

int field(icu::Calendar& calendar, UCalendarDateFields which) {
  UErrorCode status = U_ZERO_ERROR;
  return calendar.get(which, status);
}

bool matches(const std::optional<std::int64_t>& wanted, std::int64_t actual) { return !wanted || *wanted == actual; }

// Whether the day the calendar is set to satisfies the day-level fields.
bool dayMatches(const DateComponents& c, icu::Calendar& calendar) {
  const int month = field(calendar, UCAL_MONTH) + 1;
  return matches(c.year, field(calendar, UCAL_EXTENDED_YEAR)) && matches(c.month, month) &&
         matches(c.day, field(calendar, UCAL_DATE)) && matches(c.weekday, field(calendar, UCAL_DAY_OF_WEEK)) &&
         matches(c.weekdayOrdinal, field(calendar, UCAL_DAY_OF_WEEK_IN_MONTH)) &&
         matches(c.weekOfYear, field(calendar, UCAL_WEEK_OF_YEAR)) &&
         matches(c.weekOfMonth, field(calendar, UCAL_WEEK_OF_MONTH)) && matches(c.quarter, (month - 1) / 3 + 1);
}

struct TimeOfDay {
  int hour, minute, second;
  int total() const { return (hour * 60 + minute) * 60 + second; }
};

// The earliest wall time of a day that matches the time fields and comes after
// `notBefore` (in seconds of the day; -1 admits midnight). A wall time after
// `notBefore` can still come before it in real time around a clock change: callers
// compare real times.
std::optional<TimeOfDay> earliestTime(const DateComponents& c, int notBefore) {
  for (int h = 0; h < 24; ++h) {
    if (!matches(c.hour, h) || (h + 1) * 3600 - 1 <= notBefore) continue;
    for (int m = 0; m < 60; ++m) {
      if (!matches(c.minute, m) || (h * 60 + m + 1) * 60 - 1 <= notBefore) continue;
      for (int s = 0; s < 60; ++s) {
        const TimeOfDay time{h, m, s};
        if (matches(c.second, s) && time.total() > notBefore) return time;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::string processTimeZoneName() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  icu::UnicodeString id;
  zone->getID(id);
  std::unique_ptr<icu::TimeZone> again(icu::TimeZone::createTimeZone(id));
  if (*again == icu::TimeZone::getUnknown()) return "";
  std::string name;
  id.toUTF8String(name);
  return name;
}

DateComponents componentsOfDate(SystemTime date, unsigned unitMask) {
  DateComponents components;
  auto calendar = makeCalendar("");
  if (!calendar) return components;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(date), status);
  if (unitMask & CalendarUnitYear) components.year = field(*calendar, UCAL_EXTENDED_YEAR);
  if (unitMask & CalendarUnitMonth) components.month = field(*calendar, UCAL_MONTH) + 1;
  if (unitMask & CalendarUnitDay) components.day = field(*calendar, UCAL_DATE);
  if (unitMask & CalendarUnitHour) components.hour = field(*calendar, UCAL_HOUR_OF_DAY);
  if (unitMask & CalendarUnitMinute) components.minute = field(*calendar, UCAL_MINUTE);
  if (unitMask & CalendarUnitSecond) components.second = field(*calendar, UCAL_SECOND);
  if (unitMask & CalendarUnitWeekday) components.weekday = field(*calendar, UCAL_DAY_OF_WEEK);
  return components;
}

std::optional<SystemTime> nextDateMatching(const DateComponents& c, SystemTime after) {
  auto calendar = makeCalendar(c.timeZone);
  if (!calendar) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const UDate afterMs = toUDate(after);
  calendar->setTime(afterMs, status);
  if (U_FAILURE(status)) return std::nullopt;
  const int startYear = field(*calendar, UCAL_EXTENDED_YEAR);
  if (c.year && *c.year < startYear) return std::nullopt;
  int firstDayTime =
      (field(*calendar, UCAL_HOUR_OF_DAY) * 60 + field(*calendar, UCAL_MINUTE)) * 60 + field(*calendar, UCAL_SECOND);
  // A later year is looked for from its first day, not only within the search's span.
  if (c.year && *c.year > startYear) {
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, static_cast<std::int32_t>(std::min<std::int64_t>(*c.year, 5000000)));
    calendar->set(UCAL_MONTH, UCAL_JANUARY);
    calendar->set(UCAL_DATE, 1);
    firstDayTime = -1;
  }
  // Noon of each day is never skipped by a clock change, so the day fields read true there.
  calendar->set(UCAL_HOUR_OF_DAY, 12);
  calendar->set(UCAL_MINUTE, 0);
  calendar->set(UCAL_SECOND, 0);
  calendar->set(UCAL_MILLISECOND, 0);
  for (int day = 0; day < kSearchDays; ++day, calendar->add(UCAL_DATE, 1, status)) {
    if (!dayMatches(c, *calendar)) continue;
    auto time = earliestTime(c, day == 0 ? firstDayTime : -1);
    while (time) {
      auto probe = std::unique_ptr<icu::Calendar>(calendar->clone());
      probe->set(UCAL_HOUR_OF_DAY, time->hour);
      probe->set(UCAL_MINUTE, time->minute);
      probe->set(UCAL_SECOND, time->second);
      const UDate candidate = probe->getTime(status);
      if (U_FAILURE(status)) return std::nullopt;
      if (candidate > afterMs) return fromUDate(candidate);
      time = earliestTime(c, time->total());
    }
  }
  return std::nullopt;
}

}  // namespace twk
