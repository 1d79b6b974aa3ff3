#include "webview/byte_range.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(ByteRange, ReadsTheRangesOfAFile) {
  struct Case {
    std::optional<std::string_view> header;
    TWKRangeRequest expected;
    std::vector<TWKByteRange> ranges = {};
  };
  const Case cases[] = {
      {std::nullopt, TWKRangeRequest::Whole},
      {"bytes=0-", TWKRangeRequest::Part, {{0, 9}}},
      {"bytes=2-5", TWKRangeRequest::Part, {{2, 5}}},
      {"bytes=8-100", TWKRangeRequest::Part, {{8, 9}}},  // shortened to the end
      {"bytes=-3", TWKRangeRequest::Part, {{7, 9}}},     // the last three
      {"bytes=-30", TWKRangeRequest::Part, {{0, 9}}},
      {"bytes=9-9", TWKRangeRequest::Part, {{9, 9}}},
      {"bytes=10-", TWKRangeRequest::Unsatisfiable},
      {"bytes=-0", TWKRangeRequest::Unsatisfiable},
      // Several, in the order asked; those beyond the end left out.
      {"bytes=0-1,4-5", TWKRangeRequest::Part, {{0, 1}, {4, 5}}},
      {"bytes=6-, 0-0 ,-2", TWKRangeRequest::Part, {{6, 9}, {0, 0}, {8, 9}}},
      {"bytes=20-30,2-3", TWKRangeRequest::Part, {{2, 3}}},
      {"bytes=20-30,40-", TWKRangeRequest::Unsatisfiable},
      // Not a well-formed list: the whole file.
      {"bytes=5-2", TWKRangeRequest::Whole},
      {"bytes=0-1,5-2", TWKRangeRequest::Whole},
      {"bytes=0-1,", TWKRangeRequest::Whole},
      {"bytes=0-1,,2-3", TWKRangeRequest::Whole},
      {"items=0-1", TWKRangeRequest::Whole},
      {"bytes=a-b", TWKRangeRequest::Whole},
      {"bytes=-", TWKRangeRequest::Whole},
      {"bytes= 1-2", TWKRangeRequest::Whole},
      {"bytes=", TWKRangeRequest::Whole},
  };
  for (const auto& c : cases) {
    std::vector<TWKByteRange> ranges;
    const auto header = c.header.value_or("(none)");
    ASSERT_EQ(twk::parseByteRanges(c.header, 10, ranges), c.expected) << header;
    EXPECT_EQ(ranges, c.ranges) << header;
  }
}

TEST(ByteRange, AnEmptyFileHasNoPartToGiveAndEndlessListsGetTheWholeFile) {
  std::vector<TWKByteRange> ranges;
  EXPECT_EQ(twk::parseByteRanges("bytes=0-", 0, ranges), TWKRangeRequest::Unsatisfiable);
  EXPECT_EQ(twk::parseByteRanges("bytes=-5", 0, ranges), TWKRangeRequest::Unsatisfiable);
  std::string many = "bytes=0-0";
  for (std::size_t i = 1; i < kMaximumByteRanges; ++i) many += ",0-0";
  EXPECT_EQ(twk::parseByteRanges(many, 10, ranges), TWKRangeRequest::Part);
  EXPECT_EQ(ranges.size(), kMaximumByteRanges);
  EXPECT_EQ(twk::parseByteRanges(many + ",0-0", 10, ranges), TWKRangeRequest::Whole);
  EXPECT_TRUE(ranges.empty());
}
