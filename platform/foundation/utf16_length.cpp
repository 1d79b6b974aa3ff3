#include "platform/foundation/utf16_length.hpp"

#include <cstdint>
#include <cstring>

namespace twk {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080;

std::uint64_t wordAt(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// How many bytes of the word have their top bit set, when no other bit is: the sum of the
// bytes, gathered in the top byte by the multiplication (popcount is a library call on the
// processors the program is built for).
std::size_t topBitsSet(std::uint64_t highBits) {
  return static_cast<std::size_t>(((highBits >> 7) * 0x0101010101010101) >> 56);
}

std::size_t unitsOfByte(unsigned char byte) {
  if ((byte & 0xC0) == 0x80) return 0;
  return byte >= 0xF0 ? 2 : 1;
}

}  // namespace

// Eight bytes at a time: long texts are counted where the page's commands are read, and a
// byte at a time took a twentieth of a 10 MiB text's whole way.
std::size_t utf16Length(std::string_view utf8) {
  std::size_t length = 0;
  std::size_t at = 0;
  for (; at + 8 <= utf8.size(); at += 8) {
    const std::uint64_t word = wordAt(utf8.data() + at);
    if ((word & kHighBits) == 0) {
      length += 8;
      continue;
    }
    // The top bit of each byte: set for a continuation byte (10xxxxxx), and for the first
    // of four bytes (11110xxx).
    const std::uint64_t continuations = word & ~(word << 1) & kHighBits;
    const std::uint64_t fourByteStarts = word & (word << 1) & (word << 2) & (word << 3) & kHighBits;
    length += 8 - topBitsSet(continuations) + topBitsSet(fourByteStarts);
  }
  for (; at < utf8.size(); ++at) length += unitsOfByte(static_cast<unsigned char>(utf8[at]));
  return length;
}

}  // namespace twk
