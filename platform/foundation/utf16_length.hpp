#pragma once
// The length a page measures a text in (UTF-16 code units) of the same text in UTF-8.
#include <cstddef>
#include <string_view>

namespace twk {

// Each character of four UTF-8 bytes is two units, every other character one; bytes that
// continue a character add nothing.
std::size_t utf16Length(std::string_view utf8);

}  // namespace twk
