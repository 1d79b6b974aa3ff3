#include "app/status_strip.hpp"

#include "host/settings.hpp"

#include <algorithm>

namespace {

// The shorter side of the largest phones is about 430 logical pixels, of the smallest
// tablets and desktop windows 600 and more.
constexpr double kLargestPhoneSide = 600;

}  // namespace

bool showsStatusStrip(const std::map<std::string, std::string>& features, const Json& settings, twk::Size screen) {
  const bool byDefault = features.contains("statusbar") || std::min(screen.width, screen.height) < kLargestPhoneSide;
  // Read only when present: its absence is the usual case and not worth a line of the log.
  if (!tanwickSettingForKey(settings, "ShowStatusBar")) return byDefault;
  return tanwickBoolSettingForKey(settings, "ShowStatusBar", byDefault);
}
