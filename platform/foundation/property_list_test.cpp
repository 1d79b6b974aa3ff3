#include "platform/foundation/property_list.hpp"

#include "platform/foundation/comma_decimal_locale_testing.hpp"
#include "platform/foundation/nesting_depth.hpp"

#include <gtest/gtest.h>

TEST(PropertyList, ReadsEveryValueKindIntoJson) {
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Example//DTD PLIST 1.0//EN" "http://example.invalid/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>org.example.app</string>
  <key>Count</key><integer> -42 </integer>
  <key>Ratio</key><real>0.25</real>
  <key>On</key><true/>
  <key>Off</key><false/>
  <key>When</key><date>2026-01-02T03:04:05Z</date>
  <key>Blob</key><data>
    AAEC
    /w==
  </data>
  <key>Empty</key><string/>
  <key>UISupportedInterfaceOrientations</key>
  <array><string>UIInterfaceOrientationPortrait</string><array/><dict/></array>
  <key>Escaped</key><string>a &lt; b &amp; c</string>
</dict>
</plist>)";
  auto value = twk::readPropertyList(xml);
  ASSERT_TRUE(value) << value.error();
  const Json expected = {
      {"CFBundleIdentifier", "org.example.app"},
      {"Count", -42},
      {"Ratio", 0.25},
      {"On", true},
      {"Off", false},
      {"When", "2026-01-02T03:04:05Z"},
      {"Blob", Json::binary({0, 1, 2, 255})},
      {"Empty", ""},
      {"UISupportedInterfaceOrientations",
       Json::array({"UIInterfaceOrientationPortrait", Json::array(), Json::object()})},
      {"Escaped", "a < b & c"},
  };
  EXPECT_EQ(*value, expected);
  EXPECT_TRUE((*value)["Count"].is_number_integer());
}

// With no container open, the first finished value becomes the result, whatever its kind.
TEST(PropertyList, ATopLevelArrayOrScalarIsAValueToo) {
  EXPECT_EQ(twk::readPropertyList("<plist><array><integer>1</integer></array></plist>"), Json::array({1}));
  EXPECT_EQ(twk::readPropertyList("<plist><string>x</string></plist>"), Json("x"));
}

TEST(PropertyList, MalformedDocumentsGiveNothingWithAReason) {
  const char* cases[] = {
      "<plist><dict><key>a</key></dict></plist>",                        // key without value
      "<plist><dict><string>x</string></dict></plist>",                  // value without key
      "<plist><dict><key>a</key><integer>12x</integer></dict></plist>",  // bad integer
      "<plist><dict><key>a</key><real></real></dict></plist>",           // empty real
      "<plist><dict><key>a</key><data>!!!</data></dict></plist>",        // bad Base64
      "<plist><dict><key>a</key><color>red</color></dict></plist>",      // unknown element
      "<plist><array><key>a</key></array></plist>",                      // key in an array
      "<plist><dict><key>a</key><string>x</string></plist>",             // not well-formed
      "<plist></plist>",                                                 // no value
      "<plist><string>a</string><string>b</string></plist>",             // two top values
      "<string>outside</string>",                                        // no plist element
  };
  for (const char* xml : cases) {
    const auto value = twk::readPropertyList(xml);
    ASSERT_FALSE(value) << xml;
    EXPECT_FALSE(value.error().empty()) << xml;
  }
}

TEST(PropertyList, RefusesNestingDeeperThanTheLimit) {
  auto nested = [](size_t depth) {
    std::string xml = "<plist>";
    for (size_t i = 0; i < depth; ++i) xml += "<array>";
    for (size_t i = 0; i < depth; ++i) xml += "</array>";
    return xml + "</plist>";
  };
  const auto tooDeep = twk::readPropertyList(nested(1'000'000));
  ASSERT_FALSE(tooDeep);
  EXPECT_NE(tooDeep.error().find("nested deeper than"), std::string::npos) << tooDeep.error();
  // The plist element is one level of the document.
  auto deepest = twk::readPropertyList(nested(twk::kMaximumNestingDepth - 1));
  ASSERT_TRUE(deepest) << deepest.error();
  EXPECT_TRUE(deepest->is_array());
}

TEST(PropertyList, RealsIgnoreTheUserLocale) {
  // Must stay alive for the whole test. Under such a locale a plain strtod would read "12.5" only
  // up to the point and would accept "12,5", so both expectations depend on the locale being
  // active; where it is not installed, the test is skipped.
  twk::testing::CommaDecimalLocale commaDecimal;
  if (!commaDecimal.active()) GTEST_SKIP() << twk::testing::CommaDecimalLocale::kMissing;
  EXPECT_EQ(twk::readPropertyList("<plist><real>12.5</real></plist>"), Json(12.5));
  EXPECT_FALSE(twk::readPropertyList("<plist><real>12,5</real></plist>"));
}

TEST(PropertyList, AMissingFileGivesNothing) {
  const auto missing = twk::readPropertyListFile("/nonexistent/Info.plist");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("/nonexistent/Info.plist"), std::string::npos);
}
