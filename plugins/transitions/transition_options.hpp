#pragma once
// Reading a transition's options: a number that is missing or not a number counts as 0,
// a text that is missing or not a text as absent. Times are milliseconds; as seconds
// they never exceed a minute, so that no picture can stay over the page for longer.
#include "platform/foundation/json.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace transitions {

inline constexpr double kLongestSeconds = 60;

inline double number(const Json& options, const char* key) {
  auto it = options.find(key);
  return it != options.end() && it->is_number() ? it->get<double>() : 0;
}

inline std::optional<std::string> text(const Json& options, const char* key) {
  auto it = options.find(key);
  if (it == options.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Milliseconds as seconds, from 0 to the longest.
inline double seconds(const Json& options, const char* key) {
  return std::clamp(number(options, key) / 1000, 0.0, kLongestSeconds);
}

}  // namespace transitions
