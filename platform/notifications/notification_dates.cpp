#include "platform/notifications/notification_dates.hpp"

#include <algorithm>
#include <cmath>

namespace twk {

double secondsSince1970(SystemTime date) { return std::chrono::duration<double>(date.time_since_epoch()).count(); }

SystemTime dateOfSeconds(double seconds) {
  // Held before the conversion, which is undefined for what the clock cannot count.
  const double held =
      std::isnan(seconds) ? kLatestTriggerSeconds : std::clamp(seconds, kEarliestTriggerSeconds, kLatestTriggerSeconds);
  return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(held)));
}

SystemTime addingSeconds(SystemTime date, double seconds) {
  return dateOfSeconds(std::isnan(seconds) ? seconds : secondsSince1970(date) + seconds);
}

}  // namespace twk
