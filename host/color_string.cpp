#include "host/color_string.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>

std::optional<twk::Color> colorFromColorString(const std::optional<std::string>& colorString) {
  if (!colorString) return std::nullopt;
  static const std::regex pattern("^(#[0-9A-F]{3}|(0x|#)([0-9A-F]{2})?[0-9A-F]{6})$", std::regex::icase);
  if (!std::regex_match(*colorString, pattern)) return std::nullopt;

  std::string text = *colorString;
  if (text.size() == 4 && text.front() == '#')
    text = std::string{'#', text[1], text[1], text[2], text[2], text[3], text[3]};
  for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 2)) text.replace(at, 1, "0x");
  // Without an alpha part the colour is opaque, whatever the letter case of its "0x".
  if (text.size() == 8 && (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)) text.replace(0, 2, "0xFF");

  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
  if (end != text.c_str() + text.size() || value > 0xFFFFFFFFull) return std::nullopt;
  const auto channel = [value](int shift) { return static_cast<double>((value >> shift) & 0xFF) / 255.0; };
  return twk::Color{channel(16), channel(8), channel(0), channel(24)};
}

twk::Color colorFromHexString(const std::string& text) {
  size_t at = 1;
  // The prefix is skipped only when a digit follows it; otherwise its 0 is read as the number and
  // the x ends it.
  if (text.size() > 3 && text[1] == '0' && (text[2] == 'x' || text[2] == 'X') &&
      std::isxdigit(static_cast<unsigned char>(text[3])))
    at = 3;
  unsigned long long rgb = 0;
  for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
    const char c = text[at];
    // Setting bit 0x20 lowers a letter's case, so F and f both give 15.
    const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    // Capping at every digit keeps the product within 64 bits however long the text is, and a
    // capped value stays capped.
    rgb = std::min<unsigned long long>(rgb * 16 + digit, 0xFFFFFFFFull);
  }
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}
