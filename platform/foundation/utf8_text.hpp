#pragma once
// UTF-8 texts as they come from pages: checked, or made of a text's Latin-1 code units.
#include <string>
#include <string_view>

namespace twk {

// Whether the bytes are well-formed UTF-8: no byte that starts nothing, no sequence cut
// short, longer than it needs to be, beyond U+10FFFF or standing for a surrogate.
bool isValidUtf8(std::string_view bytes);

// The UTF-8 of a text whose characters are all below U+0100, given one byte each (its
// UTF-16 code units, each of which fits a byte).
std::string utf8FromLatin1(std::string_view latin1);

}  // namespace twk
