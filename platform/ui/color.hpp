#pragma once
// Colours: red, green, blue and alpha, each from 0 to 1.
#include <memory>
#include <optional>
#include <string>

namespace twk {

class Bundle;

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;

  static Color white() { return {1, 1, 1, 1}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }

  // A named colour of a bundle: the file "Colors/<name>.json" holding
  // {"red": r, "green": g, "blue": b, "alpha": a} with components from 0 to 1 (alpha
  // may be left out for 1). Absent when the file is missing; absent with a log line
  // when it is malformed.
  static std::optional<Color> named(const std::string& name, const Bundle& bundle);

  bool operator==(const Color&) const = default;
};

}  // namespace twk
