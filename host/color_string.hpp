#pragma once
// Colours written as text in preferences: "#RGB", "#RRGGBB", "#AARRGGBB", "0xRRGGBB",
// "0xAARRGGBB" (digits in any letter case).
#include "platform/ui/color.hpp"

#include <optional>
#include <string>

// Absent for an absent text or one that does not match the forms above.
std::optional<twk::Color> colorFromColorString(const std::optional<std::string>& colorString);
