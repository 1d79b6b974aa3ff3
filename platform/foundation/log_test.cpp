#include "platform/foundation/log.hpp"

#include "platform/foundation/json.hpp"

#include <gtest/gtest.h>

using twk::formatLogLine;

TEST(LogFormat, RendersTheFormatTextsVerbatim) {
  const struct {
    std::string format;
    std::vector<twk::LogArg> args;
    std::string expected;
  } cases[] = {
      {"[TWKTimer][%@] %fms", {"Total", 1.5}, "[TWKTimer][Total] 1.500000ms"},
      {"THREAD WARNING: ['%@'] took '%f' ms.", {"File", 20.0}, "THREAD WARNING: ['File'] took '20.000000' ms."},
      {"%d items, %.2f%%", {3, 0.125}, "3 items, 0.12%"},
      {"free %qu bytes, %ld, %lu", {18446744073709551615ull, -4L, 7ul}, "free 18446744073709551615 bytes, -4, 7"},
      {"flag %d", {true}, "flag 1"},
      {"%@ and %@", {Json(5), Json::array({1})}, "5 and [1]"},
      {"missing %@", {}, "missing %@"},
      {"%s!", {"c-string"}, "c-string!"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatLogLine(c.format, c.args), c.expected) << c.format;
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
    EXPECT_EQ(outer.count("one x"), 1u);
  }
}
