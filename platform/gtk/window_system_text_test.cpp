/*
 * Runs a table of titles through the shortening and checks each for its exact text, its size limit
 * and valid UTF-8.
 */
#include "platform/gtk/window_system_text.hpp"

#include <gtest/gtest.h>

#include <glib.h>

TEST(WindowSystemText, LongTextsAreCutAtACharacterWithAnEllipsis) {
  const std::string ellipsis = "\u2026";
  const std::size_t limit = twk::kMaximumWindowSystemTextBytes;
  struct Case {
    std::string label;
    std::string text;
    std::string expected;
  };
  const std::string twoByte = "\u00e9";  // é
  // The invalid byte is a literal of its own because a b straight after \xff would be read as one
  // more hex digit.
  const Case cases[] = {
      {"short", "Tanwick E2E", "Tanwick E2E"},
      {"exactly the limit", std::string(limit, 'a'), std::string(limit, 'a')},
      {"one byte over", std::string(limit + 1, 'a'), std::string(limit - ellipsis.size(), 'a') + ellipsis},
      // The cut would fall inside an "é" (limit - 3 is odd after one leading "x"): the
      // whole character goes.
      {"inside a character",
       "x" +
           [&] {
             std::string s;
             while (s.size() < limit * 2) s += twoByte;
             return s;
           }(),
       "x" +
           [&] {
             // With a limit of 1024 and an ellipsis of 3 bytes, this stops at 1020 bytes, or 510
             // characters. The leading x and the ellipsis bring the expected text to exactly 1024.
             std::string s;
             while (s.size() + twoByte.size() <= limit - ellipsis.size() - 1) s += twoByte;
             return s;
           }() +
           ellipsis},
      {"invalid bytes", std::string("a\xff") + "b",
       "a\ufffd"
       "b"},
      {"fifty megabytes", std::string(50 << 20, 'n'), std::string(limit - ellipsis.size(), 'n') + ellipsis},
  };
  for (const auto& c : cases) {
    const auto text = twk::windowSystemText(c.text);
    EXPECT_EQ(text, c.expected) << c.label;
    EXPECT_LE(text.size(), limit) << c.label;
    EXPECT_TRUE(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) << c.label;
  }
}
