#include "platform/foundation/utf16_length.hpp"

#include <gtest/gtest.h>

TEST(Utf16Length, CountsWhatThePagesStringLengthCounts) {
  struct Case {
    const char* utf8;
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
  };
  for (const auto& c : cases) EXPECT_EQ(twk::utf16Length(c.utf8), c.length) << c.utf8;
}
