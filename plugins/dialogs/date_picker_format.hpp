#pragma once
// The texts the date picker exchanges with the page.
//
// Dates are written "yyyy-MM-dd'T'HH:mm:ss'Z'": the trailing Z is only a letter, and
// the time is the device's local time (the TZ setting), not universal time.
#include "platform/ui/color.hpp"

#include <optional>
#include <string>

// Seconds since 1970 of a date text, or absent for a text not in the format (or naming a
// day or time that no calendar has, such as 2024-02-30). A local time that a change to
// summer time skips reads as the same clock time in the hour after the change.
std::optional<double> datePickerDateFromString(const std::string& text);

// A colour option, "#RRGGBB": the digits after the first character read as a
// hexadecimal number whose bits 16-23, 8-15 and 0-7 are red, green and blue, at full
// opacity. A text that cannot be read that way gives black.
twk::Color datePickerColorFromHexString(const std::string& text);

// The statement telling the page the chosen date, seconds with six decimals.
std::string datePickerDateSelectedStatement(double secondsSince1970);
inline constexpr const char* kDatePickerCanceledStatement = "datePicker._dateSelectionCanceled();";
