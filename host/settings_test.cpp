/*
 * Checks how preferences are stored under lower-cased keys and read back as raw values, booleans
 * or floats. The tests build a small JSON object, with keys already in lower case unless the
 * setter makes them, and read it with keys in other spellings. Where logging matters, a LogCapture
 * is set up before the reads so that both logged lines and silence can be checked.
 */
#include "host/settings.hpp"

#include "platform/foundation/comma_decimal_locale_testing.hpp"
#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

TEST(Settings, KeysAreStoredAndFoundLowerCased) {
  // Starts as a null Json; storing the first setting turns it into an object. The setter takes the
  // value before the key.
  Json settings;
  setTanwickSetting(settings, "false", "AutoHideSplashScreen");
  EXPECT_EQ(settings, (Json{{"autohidesplashscreen", "false"}}));
  for (const char* key : {"AutoHideSplashScreen", "autohidesplashscreen", "AUTOHIDESPLASHSCREEN"})
    EXPECT_EQ(tanwickSettingForKey(settings, key), Json("false")) << key;
  EXPECT_FALSE(tanwickSettingForKey(settings, "Other"));
  // A null Json reads as having no settings.
  EXPECT_FALSE(tanwickSettingForKey(Json(), "AutoHideSplashScreen"));
}

TEST(Settings, BooleanReadings) {
  // Only readings of true, 1, false and 0 override the default here, whatever the letter case.
  // "yes" with default false stays false, and 2 gives back whichever default was passed.
  const struct {
    Json value;
    bool defaultValue;
    bool expected;
  } cases[] = {
      {"true", false, true},  {"TrUe", false, true}, {"1", false, true}, {"false", true, false},
      {"FALSE", true, false}, {"0", true, false},    {"no", true, true}, {"yes", false, false},
      {"", true, true},       {"", false, false},    {1, false, true},   {0, true, false},
      {0.0, true, false},     {2, true, true},       {2, false, false},  {Json::array(), true, true},
      {Json(), false, false},
  };
  for (const auto& c : cases) {
    Json settings{{"flag", c.value}};
    twk::LogCapture capture;
    EXPECT_EQ(tanwickBoolSettingForKey(settings, "Flag", c.defaultValue), c.expected)
        << c.value.dump() << " default " << c.defaultValue;
    // The key is present in each case, so nothing is logged, even for an unreadable or null value.
    EXPECT_TRUE(capture.lines().empty()) << c.value.dump();
  }
}

TEST(Settings, AMissingBooleanLogsOnEveryReadWithTheKeyAsWritten) {
  twk::LogCapture capture;
  EXPECT_TRUE(tanwickBoolSettingForKey(Json::object(), "AutoHideSplashScreen", true));
  EXPECT_FALSE(tanwickBoolSettingForKey(Json::object(), "AutoHideSplashScreen", false));
  EXPECT_TRUE(tanwickBoolSettingForKey(Json::object(), "AutoHideSplashScreen", true));
  // Three reads give three lines: a missing key is not remembered, and each line names the default
  // of its own call.
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "The preference key \"AutoHideSplashScreen\" is not defined and will default to \"TRUE\"",
                "The preference key \"AutoHideSplashScreen\" is not defined and will default to \"FALSE\"",
                "The preference key \"AutoHideSplashScreen\" is not defined and will default to \"TRUE\""}));
}

TEST(Settings, FloatReadingsAreSinglePrecisionAndSilent) {
  const Json settings{{"delay", "250"}, {"word", "abc"}, {"fraction", "0.1"}, {"number", 3.5}, {"lead", "12px"}};
  twk::LogCapture capture;
  EXPECT_EQ(tanwickFloatSettingForKey(settings, "Delay", 7), 250.0);
  // The default of 7 stands in for a missing key only; a word that is no number reads as 0.
  EXPECT_EQ(tanwickFloatSettingForKey(settings, "word", 7), 0.0);
  EXPECT_EQ(tanwickFloatSettingForKey(settings, "missing", 7), 7.0);
  // 0.1 has no exact binary form, so rounding it to float and widening it again gives about
  // 0.1000000015, not the double 0.1. 250 and 3.5 are exact in both.
  EXPECT_EQ(tanwickFloatSettingForKey(settings, "fraction", 7), static_cast<double>(0.1f));
  EXPECT_NE(tanwickFloatSettingForKey(settings, "fraction", 7), 0.1);
  EXPECT_EQ(tanwickFloatSettingForKey(settings, "NUMBER", 7), 3.5);
  EXPECT_EQ(tanwickFloatSettingForKey(settings, "lead", 7), 12.0);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Settings, FloatReadingsIgnoreTheUserLocale) {
  twk::testing::CommaDecimalLocale commaDecimal;
  if (!commaDecimal.active()) GTEST_SKIP() << twk::testing::CommaDecimalLocale::kMissing;
  const Json settings{{"delay", "12.5"}, {"comma", "12,5"}, {"lead", " 0.75s"}};
  EXPECT_EQ(tanwickFloatSettingForKey(settings, "delay", 7), 12.5);
  // The comma ends the number, leaving 12. A reading that followed the locale would give 12.5 here
  // and would stop at the dot of "12.5" above.
  EXPECT_EQ(tanwickFloatSettingForKey(settings, "comma", 7), 12.0);
  EXPECT_EQ(tanwickFloatSettingForKey(settings, "lead", 7), 0.75);
}
