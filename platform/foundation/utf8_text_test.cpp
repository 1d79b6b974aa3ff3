#include "platform/foundation/utf8_text.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(Utf8Validity, TellsWellFormedUtf8FromEverythingElseWhereverItStands) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII", "plain text, with a NUL\0 too"s, true},
      {"each width",
       "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true},
      {"a continuation byte alone", "a\x80", false},
      {"a lead that starts nothing", "\xFF", false},
      {"a lead of five bytes", "\xF8\x88\x80\x80\x80", false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong two bytes, C1", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"a high surrogate", "\xED\xA0\x80", false},
      {"a low surrogate", "\xED\xBF\xBF", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 and above", "\xF5\x80\x80\x80", false},
      {"cut short at the end", "abc\xE2\x82", false},
      {"cut short by ASCII", "\xE2\x82z", false},
      {"cut short by a new lead", "\xF0\x9F\x98\xC3\xA9", false},
      // After eight and sixteen bytes of ASCII, read a word at a time, and at the last byte.
      {"a stray byte after eight bytes of ASCII", std::string(8, 'a') + "\x80" + std::string(8, 'b'), false},
      {"a stray byte after sixteen", std::string(16, 'a') + "\xBF", false},
      {"a character after sixteen", std::string(16, 'a') + "\xF0\x9F\x98\x80" + std::string(9, 'c'), true},
      {"a character cut at the very end of a long text", std::string(40, 'a') + "\xF0\x9F\x98", false},
  };
  for (const auto& c : cases) EXPECT_EQ(twk::isValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(Utf8FromLatin1, WritesEachCodeUnitAsItsCharacter) {
  struct Case {
    const char* name;
    std::string latin1;
    std::string utf8;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ASCII, a NUL included", "plain\0 text"s, "plain\0 text"s},
      {"the first and last of two bytes", "\x80\xFF", "\xC2\x80\xC3\xBF"},
      {"é among ASCII", "caf\xE9 au lait", "caf\xC3\xA9 au lait"},
      // After a long run of ASCII, read eight bytes at a time, and at the very end.
      {"after sixteen bytes of ASCII", std::string(16, 'a') + "\xE9" + std::string(9, 'b'),
       std::string(16, 'a') + "\xC3\xA9" + std::string(9, 'b')},
      {"at the end of a long text", std::string(23, 'a') + "\xA0", std::string(23, 'a') + "\xC2\xA0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(twk::utf8FromLatin1(c.latin1), c.utf8) << c.name;
    EXPECT_TRUE(twk::isValidUtf8(twk::utf8FromLatin1(c.latin1))) << c.name;
  }
}
