#pragma once
// Colours written as text in preferences: "#RGB", "#RRGGBB", "#AARRGGBB", "0xRRGGBB",
// "0xAARRGGBB" (digits and the x in any letter case).
#include "platform/ui/color.hpp"

#include <optional>
#include <string>

// Absent for an absent text or one that does not match the forms above.
std::optional<twk::Color> colorFromColorString(const std::optional<std::string>& colorString);

// "#RRGGBB" as a page hands it to a plug-in: the text after its first character read as a
// hexadecimal number (an optional "0x" first, up to the first character that is no digit;
// 0 without digits, the largest 32-bit value on overflow), red from its bits 16 to 23,
// green 8 to 15, blue 0 to 7, opaque.
twk::Color colorFromHexString(const std::string& text);
