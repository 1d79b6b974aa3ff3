/*
 * Converts one stored JSON value to the boolean, integer, double or text a caller asks for. Each
 * reader checks the value's kind in turn and returns at the first match, falling back to false,
 * zero or no text. Texts pass through small scanners that skip blanks, take a sign and then read
 * digits, so a text that holds no number reads as zero instead of throwing. No state is kept
 * between calls.
 */
#include "platform/foundation/user_defaults_values.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace twk {

namespace {

constexpr std::int64_t kMaxInteger = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinInteger = std::numeric_limits<std::int64_t>::min();

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// Removes a leading sign; answers whether it was a minus.
bool takeSign(std::string_view& text) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  const bool negative = text.front() == '-';
  text.remove_prefix(1);
  return negative;
}

// Only `text` is folded, so `word` must be given in lower case. The lengths must match as well:
// "yes " with a trailing blank is not "yes".
bool equalsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

std::int64_t integerOfText(std::string_view text) {
  text = skipBlanks(text);
  const bool negative = takeSign(text);
  std::int64_t result = 0;
  for (char c : text) {
    if (!isDigit(c)) break;
    const int digit = c - '0';
    // Accumulate toward the sign so that the most negative value is reachable.
    if (negative) {
      // The bound is tested before multiplying because signed overflow is undefined. From
      // -922337203685477580, digit 8 passes and gives exactly the minimum; digit 9 makes the bound
      // -922337203685477579, so the minimum is returned at once.
      if (result < (kMinInteger + digit) / 10) return kMinInteger;
      result = result * 10 - digit;
    } else {
      if (result > (kMaxInteger - digit) / 10) return kMaxInteger;
      result = result * 10 + digit;
    }
  }
  return result;
}

std::int64_t integerOfDouble(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for NaN and for
  // values out of range.
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; every double below it converts safely.
  if (value >= 9223372036854775808.0) return kMaxInteger;
  if (value <= -9223372036854775808.0) return kMinInteger;
  return static_cast<std::int64_t>(value);
}

double doubleOfText(std::string_view text) {
  text = skipBlanks(text);
  const bool negative = takeSign(text);
  // Only decimal numbers: "inf", "nan" and hexadecimal texts are not numbers here.
  const bool startsNumber =
      !text.empty() && (isDigit(text.front()) || (text.front() == '.' && text.size() > 1 && isDigit(text[1])));
  // A second sign ends here too: "+-5" reads as 0, although from_chars alone would accept the
  // minus.
  if (!startsNumber) return 0;
  double value = 0;
  // Reading stops at the first character that does not fit, so "12abc" gives 12. "1e999" is
  // reported as out of range and gives 0, not infinity.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

}  // namespace

bool boolValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Compared as a double because 0.5 is true although its integer value is 0.
  if (value.is_number_float()) return value.get<double>() != 0;
  if (value.is_number()) return integerValue(value) != 0;
  if (value.is_string()) {
    const std::string_view text = skipBlanks(value.get_ref<const std::string&>());
    if (equalsIgnoringCase(text, "yes") || equalsIgnoringCase(text, "true")) return true;
    if (equalsIgnoringCase(text, "no") || equalsIgnoringCase(text, "false")) return false;
    return integerOfText(text) != 0;
  }
  return false;
}

std::int64_t integerValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  // Unsigned numbers also answer true to `is_number_integer`, so they must be tested first;
  // 18446744073709551615 would otherwise come out as -1.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    return number > static_cast<std::uint64_t>(kMaxInteger) ? kMaxInteger : static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) return integerOfDouble(value.get<double>());
  if (value.is_string()) return integerOfText(value.get_ref<const std::string&>());
  return 0;
}

double doubleValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return doubleOfText(value.get_ref<const std::string&>());
  return 0;
}

std::optional<std::string> stringValue(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return std::string(value.get<bool>() ? "1" : "0");
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_float()) {
    char buffer[64];
    // The shortest text that reads back as the same double needs at most 24 characters, so the
    // buffer suffices. 2.0 gives "2" and 1e300 gives "1e+300".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
    return std::string(buffer, end);
  }
  return std::nullopt;
}

}  // namespace twk
