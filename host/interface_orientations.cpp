/*
 * Translates the orientation texts of the info dictionary into numbers, and a list of such numbers
 * into a bit mask. Both functions work from one table, so an orientation added there is known to
 * both.
 */
#include "host/interface_orientations.hpp"

#include <algorithm>
#include <string_view>

namespace {

struct Known {
  std::string_view text;
  twk::InterfaceOrientation orientation;
};

constexpr Known kKnown[] = {
    {"UIInterfaceOrientationPortrait", twk::InterfaceOrientation::Portrait},
    {"UIInterfaceOrientationPortraitUpsideDown", twk::InterfaceOrientation::PortraitUpsideDown},
    {"UIInterfaceOrientationLandscapeRight", twk::InterfaceOrientation::LandscapeRight},
    {"UIInterfaceOrientationLandscapeLeft", twk::InterfaceOrientation::LandscapeLeft},
};

}  // namespace

std::vector<int> parseInterfaceOrientations(const Json& orientations) {
  std::vector<int> numbers;
  if (orientations.is_array()) {
    for (const Json& entry : orientations) {
      // Entries of another type are passed over first, because get_ref throws when the value is
      // not a string.
      if (!entry.is_string()) continue;
      const std::string& text = entry.get_ref<const std::string&>();
      for (const Known& known : kKnown)
        if (known.text == text) numbers.push_back(static_cast<int>(known.orientation));
    }
  }
  if (numbers.empty()) numbers.push_back(static_cast<int>(twk::InterfaceOrientation::Portrait));
  return numbers;
}

twk::InterfaceOrientationMask supportedInterfaceOrientationsMask(const std::vector<int>& orientations) {
  twk::InterfaceOrientationMask mask = 0;
  for (const Known& known : kKnown) {
    const int number = static_cast<int>(known.orientation);
    // Going through the table and not the list means that an unknown number sets no bit and a
    // repeated one changes nothing. An empty list gives 0.
    if (std::find(orientations.begin(), orientations.end(), number) != orientations.end())
      mask |= twk::interfaceOrientationMask(known.orientation);
  }
  return mask;
}
