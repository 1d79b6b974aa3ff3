#include "platform/foundation/utf16_length.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

}  // namespace

TEST(Utf16Length, CountsWhatThePagesStringLengthCounts) {
  struct Case {
    std::string utf8;
    std::size_t length;
  };
  const Case cases[] = {
      {"", 0},
      {"[\"a\",1]", 7},
      {"\xC3\xA9", 1},          // é: two bytes, one unit
      {"\xE2\x82\xAC", 1},      // €: three bytes, one unit
      {"\xF0\x9F\x98\x80", 2},  // 😀: four bytes, a surrogate pair
      {"a\xF0\x9F\x98\x80\xC3\xA9z", 5},
      {"\xEF\xBF\xBD", 1},  // a lone surrogate, as U+FFFD
      // Longer texts, counted eight bytes at a time and then the rest: characters that
      // straddle the eight-byte steps, and runs of each width.
      {std::string(64, 'x') + "\xF0\x9F\x98\x80", 66},
      {"abcdefg\xF0\x9F\x98\x80xyz", 12},
      {"abcdef\xE2\x82\xAC" + std::string(7, 'y'), 14},
      {repeated("\xC3\xA9", 37), 37},
      {repeated("\xE2\x82\xAC", 29), 29},
      {repeated("\xF0\x9F\x98\x80", 23), 46},
      {repeated("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 11), 55},
  };
  for (const auto& c : cases) EXPECT_EQ(twk::utf16Length(c.utf8), c.length) << c.utf8;
}
