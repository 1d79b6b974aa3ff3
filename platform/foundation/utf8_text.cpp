#include "platform/foundation/utf8_text.hpp"

#include <cstdint>
#include <cstring>

namespace twk {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Where the run of ASCII bytes from `at` ends, read eight bytes at a time: nearly every
// text is mostly ASCII.
const unsigned char* endOfAscii(const unsigned char* at, const unsigned char* end) {
  std::uint64_t word = 0;
  while (end - at >= 8) {
    std::memcpy(&word, at, sizeof word);
    if ((word & kHighBits) != 0) break;
    at += 8;
  }
  while (at < end && *at < 0x80) ++at;
  return at;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  while (at < end) {
    at = endOfAscii(at, end);
    if (at == end) break;
    const unsigned char lead = *at;
    // The range of the second byte narrows for the leads that could start a sequence
    // longer than needed, a surrogate or a code point past U+10FFFF.
    std::size_t continuing = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuing = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuing = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - at) <= continuing) return false;
    if (at[1] < low || at[1] > high) return false;
    for (std::size_t i = 2; i <= continuing; ++i) {
      if ((at[i] & 0xC0) != 0x80) return false;
    }
    at += continuing + 1;
  }
  return true;
}

std::string utf8FromLatin1(std::string_view latin1) {
  const auto* at = reinterpret_cast<const unsigned char*>(latin1.data());
  const auto* end = at + latin1.size();
  std::string utf8;
  utf8.reserve(latin1.size());
  while (at < end) {
    const auto* ascii = endOfAscii(at, end);
    utf8.append(reinterpret_cast<const char*>(at), static_cast<std::size_t>(ascii - at));
    for (at = ascii; at < end && *at >= 0x80; ++at) {
      utf8 += static_cast<char>(0xC0 | (*at >> 6));
      utf8 += static_cast<char>(0x80 | (*at & 0x3F));
    }
  }
  return utf8;
}

}  // namespace twk
