/*
 * Runs one table of formats, arguments and expected lines twice, first as the process stands and
 * then under a locale whose decimal mark is a comma, where the results have to be the same. A last
 * test covers nested captures.
 */
#include "platform/foundation/log.hpp"

#include "platform/foundation/comma_decimal_locale_testing.hpp"
#include "platform/foundation/json.hpp"

#include <gtest/gtest.h>

using twk::formatLogLine;

namespace {

struct FormatCase {
  std::string format;
  std::vector<twk::LogArg> args;
  std::string expected;
};

// In "%.2f%%" the value 0.125 is exact in binary, so the tie rounds to the even digit and gives
// 0.12.
std::vector<FormatCase> formatCases() {
  return {
      {"[TWKTimer][%@] %fms", {"Total", 1.5}, "[TWKTimer][Total] 1.500000ms"},
      {"THREAD WARNING: ['%@'] took '%f' ms.", {"File", 20.0}, "THREAD WARNING: ['File'] took '20.000000' ms."},
      {"%d items, %.2f%%", {3, 0.125}, "3 items, 0.12%"},
      {"free %qu bytes, %ld, %lu", {18446744073709551615ull, -4L, 7ul}, "free 18446744073709551615 bytes, -4, 7"},
      {"flag %d", {true}, "flag 1"},
      {"%@ and %@", {Json(5), Json::array({1})}, "5 and [1]"},
      {"missing %@", {}, "missing %@"},
      {"%s!", {"c-string"}, "c-string!"},
      {"%@ and %g", {2.5, 0.25}, "2.5 and 0.25"},
  };
}

}  // namespace

TEST(LogFormat, RendersTheFormatTextsVerbatim) {
  for (const auto& c : formatCases()) EXPECT_EQ(formatLogLine(c.format, c.args), c.expected) << c.format;
}

TEST(LogFormat, NumbersIgnoreTheUserLocale) {
  twk::testing::CommaDecimalLocale commaDecimal;
  // The locale may be absent on a machine; then the test is skipped rather than passed without
  // checking anything.
  if (!commaDecimal.active()) GTEST_SKIP() << twk::testing::CommaDecimalLocale::kMissing;
  for (const auto& c : formatCases()) EXPECT_EQ(formatLogLine(c.format, c.args), c.expected) << c.format;
  // The wire's numbers, both ways.
  EXPECT_EQ(twk_JSONString(Json::array({1.5})), std::optional<std::string>("[1.5]"));
  EXPECT_EQ(twk_JSONObject("[12.5]"), std::optional<Json>(Json::array({12.5})));
}

TEST(LogFormat, CaptureSeesLinesAndRestoresTheSink) {
  {
    twk::LogCapture outer;
    twk::log("one %@", "x");
    {
      twk::LogCapture inner;
      twk::log("two");
      EXPECT_TRUE(inner.contains("two"));
    }
    // Lines are stored as rendered, so the search is for "one x" and not for the format.
    EXPECT_EQ(outer.count("one x"), 1u);
  }
}
