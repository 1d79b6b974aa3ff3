#pragma once
// Calendar arithmetic of notification triggers: the Gregorian calendar with Monday as the
// first weekday and one day as the minimum of a first week, in the process time zone
// (TZ) unless the components name their own.
#include "platform/notifications/notification_types.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace twk {

// The fields of `date` selected by `unitMask` (a union of CalendarUnit values), in the
// process time zone; the result names no time zone.
DateComponents componentsOfDate(SystemTime date, unsigned unitMask);

// The Olson name of the process time zone, to fix it with a trigger's components; empty
// when the zone has no name that finds it again (a rule written out in TZ, say), so that
// such a trigger keeps following the process zone.
std::string processTimeZoneName();

// The first whole second after `after` whose local fields match every field that
// `components` sets, or nothing when none does within the next eight years (counted from
// the first day of the components' year when that is later). A wall time that a
// daylight-saving change skips matches at the moment the clocks jump over it. Dates past
// what the system clock holds give the latest date it holds.
std::optional<SystemTime> nextDateMatching(const DateComponents& components, SystemTime after);

}  // namespace twk
