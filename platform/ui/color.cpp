/*
 * Loads a named colour from a bundle's JSON file, checking each component before a Color is built,
 * so a caller gets a complete colour or none.
 */
#include "platform/ui/color.hpp"

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/log.hpp"

#include <fstream>

namespace twk {
namespace {

// `missing` stands in only for an absent key. A value that is not a number or lies outside 0 to 1
// gives nullopt, so an alpha of 2 rejects the file instead of becoming 1.
std::optional<double> component(const Json& description, const char* key, std::optional<double> missing) {
  auto it = description.find(key);
  if (it == description.end()) return missing;
  if (!it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  if (value < 0 || value > 1) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Color> Color::named(const std::string& name, const Bundle& bundle) {
  auto path = bundle.pathForResource(name, "json", "Colors");
  if (!path) return std::nullopt;
  std::ifstream in(*path);
  // With exceptions turned off, a failed parse gives a discarded value, which is not an object and
  // so reaches the log line.
  const Json description = Json::parse(in, nullptr, false);
  if (description.is_object()) {
    auto red = component(description, "red", std::nullopt);
    auto green = component(description, "green", std::nullopt);
    auto blue = component(description, "blue", std::nullopt);
    auto alpha = component(description, "alpha", 1.0);
    if (red && green && blue && alpha) return Color{*red, *green, *blue, *alpha};
  }
  log("The colour file %@ is malformed and was ignored.", *path);
  return std::nullopt;
}

}  // namespace twk
