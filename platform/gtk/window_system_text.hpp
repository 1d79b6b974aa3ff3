#pragma once
// Texts handed to the window system (window titles): an X server refuses a property
// longer than its request limit and ends the program's connection, so a bundle's
// display name of any length must not reach it whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace twk {

// Far longer than any title a window manager can show, far below any server's limit.
inline constexpr std::size_t kMaximumWindowSystemTextBytes = 1024;

// `text` as valid UTF-8 of at most kMaximumWindowSystemTextBytes bytes: a longer one is
// cut at a character boundary and ends with "…".
std::string windowSystemText(std::string_view text);

}  // namespace twk
