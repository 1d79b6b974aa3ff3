#include "webview/byte_range.hpp"

#include <gtest/gtest.h>

TEST(ByteRange, ReadsOneRangeOfAFile) {
  struct Case {
    std::optional<std::string_view> header;
    TWKRangeRequest expected;
    std::uint64_t first = 0, last = 0;
  };
  const Case cases[] = {
      {std::nullopt, TWKRangeRequest::Whole},
      {"bytes=0-", TWKRangeRequest::Part, 0, 9},
      {"bytes=2-5", TWKRangeRequest::Part, 2, 5},
      {"bytes=8-100", TWKRangeRequest::Part, 8, 9},  // shortened to the end
      {"bytes=-3", TWKRangeRequest::Part, 7, 9},     // the last three
      {"bytes=-30", TWKRangeRequest::Part, 0, 9},
      {"bytes=9-9", TWKRangeRequest::Part, 9, 9},
      {"bytes=10-", TWKRangeRequest::Unsatisfiable},
      {"bytes=-0", TWKRangeRequest::Unsatisfiable},
      // Not one well-formed range: the whole file.
      {"bytes=5-2", TWKRangeRequest::Whole},
      {"bytes=0-1,4-5", TWKRangeRequest::Whole},
      {"items=0-1", TWKRangeRequest::Whole},
      {"bytes=a-b", TWKRangeRequest::Whole},
      {"bytes=-", TWKRangeRequest::Whole},
      {"bytes= 1-2", TWKRangeRequest::Whole},
  };
  for (const auto& c : cases) {
    TWKByteRange range;
    const auto header = c.header.value_or("(none)");
    ASSERT_EQ(twkParseByteRange(c.header, 10, range), c.expected) << header;
    if (c.expected == TWKRangeRequest::Part) {
      EXPECT_EQ(range.first, c.first) << header;
      EXPECT_EQ(range.last, c.last) << header;
    }
  }
}

TEST(ByteRange, AnEmptyFileHasNoPartToGive) {
  TWKByteRange range;
  EXPECT_EQ(twkParseByteRange("bytes=0-", 0, range), TWKRangeRequest::Unsatisfiable);
  EXPECT_EQ(twkParseByteRange("bytes=-5", 0, range), TWKRangeRequest::Unsatisfiable);
}
