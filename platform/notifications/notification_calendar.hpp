#pragma once
// Calendar arithmetic of notification triggers: the Gregorian calendar with Monday as the
// first weekday and one day as the minimum of a first week, in the process time zone
// (TZ) unless the components name their own.
#include "platform/notifications/notification_types.hpp"

#include <chrono>
#include <optional>

namespace twk {

// The fields of `date` selected by `unitMask` (a union of CalendarUnit values), in the
// process time zone; the result names no time zone.
DateComponents componentsOfDate(SystemTime date, unsigned unitMask);

// The first whole second after `after` whose local fields match every field that
// `components` sets, or nothing when none does within the next eight years. A wall time
// that a daylight-saving change skips matches at the moment the clocks jump over it.
std::optional<SystemTime> nextDateMatching(const DateComponents& components, SystemTime after);

}  // namespace twk
