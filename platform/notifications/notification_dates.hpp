#pragma once
// Trigger dates as seconds since 1970 in a double (as they are stored) and as system-clock
// dates. The system clock counts nanoseconds in 64 bits and so holds only the years from
// about 1678 to 2261: a date or an interval beyond them saturates at the nearest date it
// holds, so that a notification "in 1000 years" waits until the latest date there is
// instead of wrapping round to a date in the past and firing at once.
#include "platform/notifications/notification_types.hpp"

namespace twk {

// The earliest and latest dates handed out here, in seconds since 1970.
inline constexpr double kEarliestTriggerSeconds = -9.2e9;
inline constexpr double kLatestTriggerSeconds = 9.2e9;

double secondsSince1970(SystemTime date);
// `seconds` since 1970, held between the earliest and the latest date; NaN gives the latest.
SystemTime dateOfSeconds(double seconds);
// `date` moved by `seconds`, held between the earliest and the latest date.
SystemTime addingSeconds(SystemTime date, double seconds);

}  // namespace twk
