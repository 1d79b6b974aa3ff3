#pragma once
// UTF-8 checks and conversions for the text the file service reads and writes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace twk {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view text);
// The text with every byte that does not belong to a valid sequence replaced by U+FFFD.
std::string utf8ReplacingInvalid(std::string_view text);

// Appends each byte as the character of the same number (U+0000 to U+00FF) in UTF-8.
void appendBytesAsCharacters(std::string& text, std::span<const std::uint8_t> bytes);

}  // namespace twk
