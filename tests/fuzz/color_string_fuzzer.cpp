// Colour texts of preferences and of page options: a preference colour is read exactly
// as its digits say (any letter case, the alpha part full where it is left out), and a
// page's "#RRGGBB" reads the same through every plug-in that takes one.
#include "host/color_string.hpp"
#include "plugins/dialogs/date_picker_format.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace {

bool allHexDigits(std::string_view text) {
  for (unsigned char c : text)
    if (!std::isxdigit(c)) return false;
  return true;
}

std::uint32_t hexValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (unsigned char c : digits) value = value * 16 + (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
  return value;
}

twk::Color colorOf(std::uint32_t argb) {
  const auto channel = [argb](int shift) { return static_cast<double>((argb >> shift) & 0xFF) / 255.0; };
  return {channel(16), channel(8), channel(0), channel(24)};
}

// What a preference colour text means, written from its description rather than its code.
std::optional<twk::Color> meaningOf(std::string_view text) {
  std::string_view digits;
  if (text.starts_with('#')) {
    digits = text.substr(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    digits = text.substr(2);
  } else {
    return std::nullopt;
  }
  if (!allHexDigits(digits)) return std::nullopt;
  if (text.starts_with('#') && digits.size() == 3) {
    const std::string doubled{digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    return colorOf(0xFF000000u | hexValue(doubled));
  }
  if (digits.size() == 6) return colorOf(0xFF000000u | hexValue(digits));
  if (digits.size() == 8) return colorOf(hexValue(digits));
  return std::nullopt;
}

bool channelsInRange(const twk::Color& color) {
  for (double channel : {color.red, color.green, color.blue, color.alpha})
    if (!(channel >= 0 && channel <= 1)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const auto color = colorFromColorString(text);
  const auto meaning = meaningOf(text);
  twk::fuzz::require(color.has_value() == meaning.has_value(), "a preference colour is read when it has a form", text);
  if (color) twk::fuzz::require(*color == *meaning, "a preference colour reads as its digits say", text);

  const twk::Color pageColor = colorFromHexString(text);
  twk::fuzz::require(channelsInRange(pageColor) && pageColor.alpha == 1, "a page colour is opaque and in range", text);
  twk::fuzz::require(datePickerColorFromHexString(text) == pageColor, "the date picker reads a page colour alike",
                     text);
  if (text.size() == 7 && text[0] == '#' && allHexDigits(text.substr(1)))
    twk::fuzz::require(color == pageColor, "a page's #RRGGBB reads as the preference colour", text);
  return 0;
}
