#include "plugins/dialogs/date_picker_format.hpp"

#include "platform/foundation/c_locale.hpp"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

// Reads exactly `digits` decimal digits at `at`.
std::optional<int> number(const std::string& text, size_t at, size_t digits) {
  int value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month indexes the table, so it must already be known to be 1 to 12. February gives 29 for
  // 2024 and 28 for 2023.
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<double> datePickerDateFromString(const std::string& text) {
  // yyyy-MM-ddTHH:mm:ssZ
  static constexpr const char* kShape = "0000-00-00T00:00:00Z";
  if (text.size() != 20) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    // A 0 in the shape marks the place of a digit, which number() checks later. The length test
    // above keeps the index inside kShape.
    if (kShape[i] != '0' && text[i] != kShape[i]) return std::nullopt;
  }
  const auto year = number(text, 0, 4), month = number(text, 5, 2), day = number(text, 8, 2);
  const auto hour = number(text, 11, 2), minute = number(text, 14, 2), second = number(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59 ||
      *second > 59) {
    return std::nullopt;
  }
  std::tm local{};
  // tm counts years from 1900 and months from 0, so 2024-05 is stored as 124 and 4.
  local.tm_year = *year - 1900;
  local.tm_mon = *month - 1;
  local.tm_mday = *day;
  local.tm_hour = *hour;
  local.tm_min = *minute;
  local.tm_sec = *second;
  local.tm_isdst = -1;  // whichever of summer and winter time holds on that day
  return static_cast<double>(std::mktime(&local));
}

twk::Color datePickerColorFromHexString(const std::string& text) {
  // The first character is skipped unread, then an optional 0x: "#0x0000FF" is read from index 3.
  size_t at = 1;
  if (text.size() > at + 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) at += 2;
  std::uint64_t value = 0;
  size_t digits = 0;
  for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
    value =
        value * 16 + static_cast<std::uint64_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10);
    // Capping at every digit also keeps the next multiplication by 16 well inside 64 bits, however
    // long the text is.
    if (value > UINT32_MAX) value = UINT32_MAX;  // too long a number reads as the largest
  }
  if (digits == 0) return twk::Color::black();
  return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, 1};
}

std::string datePickerDateSelectedStatement(double secondsSince1970) {
  // The page reads a decimal point whatever the user's locale.
  const twk::ScopedCLocale cLocale;
  char statement[128];
  std::snprintf(statement, sizeof statement, "datePicker._dateSelected(\"%f\");", secondsSince1970);
  return statement;
}
