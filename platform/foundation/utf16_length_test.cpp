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

TEST(Utf8Validity, TellsWellFormedUtf8FromEverythingElseWhereverItStands) {
  using namespace std::string_literals;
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
