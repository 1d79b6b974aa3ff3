/*
 * Checks version comparison, the headless pasteboard and the loading of named colours, the last
 * against a small bundle written to a temporary directory.
 */
#include "platform/ui/device.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/ui/color.hpp"

#include <gtest/gtest.h>

// "17.4" against "17.10" shows that parts compare as numbers: 4 is less than 10, though as text it
// would sort after it.
TEST(Device, VersionsCompareNumerically) {
  const struct {
    const char* left;
    const char* right;
    int sign;
  } cases[] = {{"10.0", "9.3", 1},    {"8", "8.0", 0}, {"7.1.2", "8.0", -1}, {"11.0", "11.0.1", -1},
               {"17.4", "17.10", -1}, {"abc", "0", 0}, {"", "0.0", 0}};
  for (const auto& c : cases) {
    const int result = twk::compareVersions(c.left, c.right);
    // Reduces the result to -1, 0 or 1, because compareVersions promises only its sign.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.left << " vs " << c.right;
  }
}

TEST(Device, TheHeadlessPasteboardHoldsOneItemAndCountsWrites) {
  twk::HeadlessPasteboard board;
  EXPECT_FALSE(board.string());
  board.setString("hello");
  EXPECT_EQ(board.string(), "hello");
  board.setValueForPasteboardType("again", "public.text");
  EXPECT_EQ(board.string(), "again");
  // The text was written as "public.text", which string() accepts, but asking for a type by name
  // does not fall back to another.
  EXPECT_FALSE(board.valueForPasteboardType("public.utf8-plain-text"));
  board.setValueForPasteboardType("<b/>", "public.html");
  // The HTML value replaced the whole item, so the earlier text is gone too.
  EXPECT_FALSE(board.string());
  // One setString and two setValueForPasteboardType calls make three writes; the reads between
  // them do not count.
  EXPECT_EQ(board.changeCount(), 3);
}

TEST(Color, NamedColoursComeFromTheBundlesColorsFolder) {
  twk::TemporaryDirectory dir;
  dir.write("App/Info.plist", twk::infoPlistWith(""));
  // Alpha is left out here, so the colour expected below has alpha 1.
  dir.write("App/Colors/BackgroundColor.json", R"({"red": 0.5, "green": 0.25, "blue": 1})");
  dir.write("App/Colors/Glass.json", R"({"red": 0, "green": 0, "blue": 0, "alpha": 0.5})");
  // This file fails on a component's type, the next one on its range.
  dir.write("App/Colors/Broken.json", R"({"red": "high", "green": 0, "blue": 0})");
  dir.write("App/Colors/TooBright.json", R"({"red": 2, "green": 0, "blue": 0})");
  auto bundle = twk::Bundle::bundleWithPath(dir.pathOf("App"));

  EXPECT_EQ(twk::Color::named("BackgroundColor", *bundle), (twk::Color{0.5, 0.25, 1, 1}));
  EXPECT_EQ(twk::Color::named("Glass", *bundle), (twk::Color{0, 0, 0, 0.5}));
  EXPECT_FALSE(twk::Color::named("Missing", *bundle));
  twk::LogCapture capture;
  EXPECT_FALSE(twk::Color::named("Broken", *bundle));
  EXPECT_FALSE(twk::Color::named("TooBright", *bundle));
  EXPECT_EQ(capture.count("The colour file " + dir.pathOf("App/Colors/Broken.json") + " is malformed and was ignored."),
            1u);
  // One line for each malformed file; the capture starts after the lookup of "Missing".
  EXPECT_EQ(capture.lines().size(), 2u);
}
