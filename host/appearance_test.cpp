// Orientations, colour texts and the application's URL scheme.
#include "host/app_url_scheme.hpp"
#include "host/color_string.hpp"
#include "host/interface_orientations.hpp"

#include <gtest/gtest.h>

// Each mask has bit n set for orientation number n: {4, 3} gives 16 + 8 = 24 and {1, 2, 3, 4}
// gives 30. A repeated orientation stays in the numbers but sets its bit once. Unknown texts and
// non-texts are skipped, while an empty list or a value that is no list falls back to portrait,
// number 1.
TEST(InterfaceOrientations, TextsMapToNumbersAndMasks) {
  const struct {
    Json list;
    std::vector<int> numbers;
    unsigned mask;
  } cases[] = {
      {Json::array({"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"}), {4, 3}, 24},
      {Json::array(), {1}, 2},
      {Json(), {1}, 2},
      {Json("UIInterfaceOrientationLandscapeLeft"), {1}, 2},
      {Json::array({"Sideways", 3, "UIInterfaceOrientationPortraitUpsideDown"}), {2}, 4},
      {Json::array({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortrait"}), {1, 1}, 2},
      {Json::array({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
                    "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"}),
       {1, 2, 3, 4},
       30},
  };
  for (const auto& c : cases) {
    const auto numbers = parseInterfaceOrientations(c.list);
    EXPECT_EQ(numbers, c.numbers) << c.list.dump();
    EXPECT_EQ(supportedInterfaceOrientationsMask(numbers), c.mask) << c.list.dump();
  }
}

TEST(ColorString, ReadsTheHexForms) {
  const struct {
    const char* text;
    twk::Color color;
  } cases[] = {
      {"#F80", {1, 136 / 255.0, 0, 1}}, {"#f80", {1, 136 / 255.0, 0, 1}}, {"#80FF0000", {1, 0, 0, 128 / 255.0}},
      {"0x00FF00", {0, 1, 0, 1}},       {"#00ff00", {0, 1, 0, 1}},        {"0x4000Ff00", {0, 1, 0, 64 / 255.0}},
      {"#000000", {0, 0, 0, 1}},        {"0X00FF00", {0, 1, 0, 1}},       {"0X8000FF00", {0, 1, 0, 128 / 255.0}},
  };
  for (const auto& c : cases) {
    auto color = colorFromColorString(std::string(c.text));
    ASSERT_TRUE(color) << c.text;
    EXPECT_DOUBLE_EQ(color->red, c.color.red) << c.text;
    EXPECT_DOUBLE_EQ(color->green, c.color.green) << c.text;
    EXPECT_DOUBLE_EQ(color->blue, c.color.blue) << c.text;
    EXPECT_DOUBLE_EQ(color->alpha, c.color.alpha) << c.text;
  }
}

// The whole text has to match, so a space at either end fails. Three digits are accepted after "#"
// but not after "0x".
TEST(ColorString, RejectsTextsThatDoNotMatch) {
  EXPECT_FALSE(colorFromColorString(std::nullopt));
  for (const char* text :
       {"red", "#12345", "#1234", "0xF80", "#GG0000", " #FF0000", "#FF0000 ", "", "#", "0x", "FF0000", "#1234567"})
    EXPECT_FALSE(colorFromColorString(std::string(text))) << text;
}

// This reader takes what it can instead of rejecting. In #12345678 the top byte 12 is ignored,
// leaving red 34, green 56 and blue 78; ten F digits stop at the 32-bit maximum, which is white.
TEST(ColorString, PagesHexTextsReadTheDigitsAfterTheFirstCharacter) {
  const struct {
    const char* text;
    twk::Color color;
  } cases[] = {
      {"#336699", {0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}},
      {"#0xFF0000", {1, 0, 0, 1}},
      {"#00ff00 and more", {0, 1, 0, 1}},
      {"#12345678", {0x34 / 255.0, 0x56 / 255.0, 0x78 / 255.0, 1}},
      {"#FFFFFFFFFF", {1, 1, 1, 1}},
      {"#nothing", {0, 0, 0, 1}},
      {"", {0, 0, 0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(colorFromHexString(c.text), c.color) << c.text;
}

// The second URL type is there to show that it is not consulted. The rejected dictionaries each
// stop at a different level.
TEST(AppURLScheme, TheFirstSchemeOfTheFirstURLType) {
  const Json declared = {
      {"CFBundleURLTypes",
       {{{"CFBundleURLName", "x"}, {"CFBundleURLSchemes", {"myapp", "other"}}}, {{"CFBundleURLSchemes", {"third"}}}}}};
  EXPECT_EQ(appURLScheme(declared), "myapp");
  for (const Json& info : {Json::object(), Json{{"CFBundleURLTypes", Json::array()}},
                           Json{{"CFBundleURLTypes", {{{"CFBundleURLName", "x"}}}}},
                           Json{{"CFBundleURLTypes", {{{"CFBundleURLSchemes", Json::array()}}}}}, Json()})
    EXPECT_FALSE(appURLScheme(info)) << info.dump();
}
