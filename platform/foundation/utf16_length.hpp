#pragma once
// The length a page measures a text in (UTF-16 code units) of the same text in UTF-8, and
// whether bytes are UTF-8 at all.
#include <cstddef>
#include <string_view>

namespace twk {

// Each character of four UTF-8 bytes is two units, every other character one; bytes that
// continue a character add nothing.
std::size_t utf16Length(std::string_view utf8);

// Whether the bytes are well-formed UTF-8: no byte that starts nothing, no sequence cut
// short, longer than it needs to be, beyond U+10FFFF or standing for a surrogate.
bool isValidUtf8(std::string_view bytes);

}  // namespace twk
