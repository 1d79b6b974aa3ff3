#include "plugins/media/media_status.hpp"

#include <charconv>

namespace {

// The shortest text that reads back as the same number, without a trailing ".0".
std::string numberText(double number) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return error == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

std::string valueText(const Json& value) {
  // Integers keep their exact digits; by way of a double, those above 2^53 could change.
  if (value.is_number_integer()) return value.dump();
  if (value.is_number()) return numberText(value.get<double>());
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace

Json createMediaErrorWithCode(unsigned code, const std::string& message) {
  return Json{{"code", code}, {"message", message}};
}

Json createAbortError(const std::string& message) { return createMediaErrorWithCode(TWKMediaErrAborted, message); }

std::string twk::mediaStatusStatement(int type, const std::string& mediaId, const Json& value) {
  return "tanwick.require('tanwick-plugin-media.Media').onStatus(\"" + mediaId + "\"," + std::to_string(type) + "," +
         valueText(value) + ");";
}
