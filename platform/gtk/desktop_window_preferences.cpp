#include "platform/gtk/desktop_window_preferences.hpp"

#include "platform/foundation/log.hpp"

#include <algorithm>

namespace twk {
namespace {

constexpr const char* kKey = "TWKDesktopWindow";
// Beyond any screen: a size this large is a mistake, not a window.
constexpr double kLargestSide = 100000;

double sideOf(const Json& preferences, const char* name) {
  auto value = preferences.find(name);
  if (value == preferences.end()) return 0;
  if (!value->is_number() || value->get<double>() <= 0 || value->get<double>() > kLargestSide) {
    log("Left out %@ of %@: it is not a positive number of points.", std::string(name), std::string(kKey));
    return 0;
  }
  return value->get<double>();
}

}  // namespace

DesktopWindowPlacement desktopWindowPlacement(const Json& infoDictionary, Size screen, bool fullWindowAsked) {
  const DesktopWindowPlacement full{screen, {}, true, true};
  auto preferences = infoDictionary.find(kKey);
  if (preferences == infoDictionary.end()) return full;
  if (!preferences->is_object()) {
    log("Left out %@: it is not a dictionary.", std::string(kKey));
    return full;
  }
  DesktopWindowPlacement placement{{sideOf(*preferences, "Width"), sideOf(*preferences, "Height")},
                                   {sideOf(*preferences, "MinimumWidth"), sideOf(*preferences, "MinimumHeight")},
                                   true,
                                   false};
  if (auto resizable = preferences->find("Resizable"); resizable != preferences->end()) {
    if (resizable->is_boolean()) {
      placement.resizable = resizable->get<bool>();
    } else {
      log("Left out Resizable of %@: it is not true or false.", std::string(kKey));
    }
  }
  placement.size.width = std::max(placement.size.width, placement.minimumSize.width);
  placement.size.height = std::max(placement.size.height, placement.minimumSize.height);
  const bool fits = placement.size.width > 0 && placement.size.height > 0 && placement.size.width <= screen.width &&
                    placement.size.height <= screen.height;
  return fullWindowAsked || !fits ? full : placement;
}

}  // namespace twk
