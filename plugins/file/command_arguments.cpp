#include "plugins/file/command_arguments.hpp"

#include <cctype>
#include <cmath>
#include <limits>

namespace {

constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

std::int64_t leadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint64_t magnitude = 0;
  // The negative side reaches one further than the positive one: 9223372036854775808 against
  // 9223372036854775807.
  const std::uint64_t limit = negative ? std::uint64_t(kMax) + 1 : std::uint64_t(kMax);
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Tested before multiplying, so the magnitude never passes the limit. After 922337203685477580
    // a positive number may still take a 7, but an 8 gives kMax.
    if (magnitude > (limit - digit) / 10) return negative ? kMin : kMax;
    magnitude = magnitude * 10 + digit;
  }
  if (negative) return magnitude == std::uint64_t(kMax) + 1 ? kMin : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::int64_t twk::integerArgument(const TWKInvokedUrlCommand& command, size_t index) {
  auto value = command.argumentAtIndex(index);
  if (!value) return 0;
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    return number > std::uint64_t(kMax) ? kMax : static_cast<std::int64_t>(number);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_float()) {
    const double number = std::trunc(value->get<double>());
    if (std::isnan(number)) return 0;
    if (number <= static_cast<double>(kMin)) return kMin;
    if (number >= static_cast<double>(kMax)) return kMax;
    return static_cast<std::int64_t>(number);
  }
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_string()) return leadingInteger(value->get<std::string>());
  return 0;
}

std::optional<std::string> twk::stringArgument(const TWKInvokedUrlCommand& command, size_t index) {
  auto value = command.argumentAtIndex(index, std::nullopt, TWKArgumentClass::String);
  if (!value) return std::nullopt;
  return value->get<std::string>();
}
