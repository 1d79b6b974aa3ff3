/*
 * Feeds small XML texts to the configuration parser and compares the plug-in map, settings,
 * start-up list and start page it collected. `parse` connects the parser to a fresh configuration
 * object and returns that object once the text is read; `widget` wraps a body in the root element
 * of a typical file. The cases cover letter case, repeated and missing attributes, nesting and
 * broken XML.
 */
#include "host/config_parser.hpp"

#include "host/settings.hpp"
#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

namespace {

TWKConfigParser parse(const std::string& xml) {
  TWKConfigParser config;
  auto parser = twk::XMLParser::withData(xml);
  // The parser reports to this local object through a pointer, so the whole parse has to take
  // place before the object is returned.
  parser->setDelegate(&config);
  parser->parse();
  return config;
}

std::string widget(const std::string& body) {
  return "<?xml version='1.0' encoding='utf-8'?>\n<widget id='org.example' version='1.0.0' "
         "xmlns='http://www.w3.org/ns/widgets'>" +
         body + "</widget>";
}

}  // namespace

TEST(ConfigParser, ReadsATypicalFile) {
  auto config = parse(widget(R"(
    <content src="main.html"/>
    <preference name="AutoHideSplashScreen" value="false"/>
    <preference name="SplashScreenDelay" value="250"/>
    <feature name="Device"><param name="ios-package" value="TWKDevice"/></feature>
    <feature name="IntentAndNavigationFilter">
      <param name="ios-package" value="TWKIntentAndNavigationFilter"/>
      <param name="onload" value="true"/>
    </feature>
    <allow-navigation href="https://*/*"/>)"));
  EXPECT_EQ(config.pluginsDict(),
            (Json{{"device", "TWKDevice"}, {"intentandnavigationfilter", "TWKIntentAndNavigationFilter"}}));
  EXPECT_EQ(config.startupPluginNames(), std::vector<std::string>{"intentandnavigationfilter"});
  EXPECT_EQ(config.settings(), (Json{{"autohidesplashscreen", "false"}, {"splashscreendelay", "250"}}));
  EXPECT_EQ(config.startPage(), "main.html");
  // The closing tag of the last feature has cleared the name.
  EXPECT_FALSE(config.featureName());
}

TEST(ConfigParser, PreferenceNamesAreCaseBlindAndTheLaterWins) {
  auto config = parse(widget(R"(
    <preference name="AutoHideSplashScreen" value="false"/>
    <preference name="FADESPLASHSCREENDURATION" value="100"/>
    <preference name="fadeSplashScreenDuration" value="600"/>
    <preference value="nameless"/>
    <preference name="BackupWebStorage" value="local"/>
    <preference name="backupwebstorage"/>)"));
  // 600 replaces 100 because both spellings share one lower-cased key. The last element has no
  // value and removes "local", and the one without a name is ignored.
  EXPECT_EQ(config.settings(), (Json{{"autohidesplashscreen", "false"}, {"fadesplashscreenduration", "600"}}));
  // The stored text is "false" and the default passed is true, so a lookup that missed the key
  // would return true and fail here.
  for (const char* key : {"AutoHideSplashScreen", "autohidesplashscreen", "AUTOHIDESPLASHSCREEN"})
    EXPECT_FALSE(tanwickBoolSettingForKey(config.settings(), key, true)) << key;
}

TEST(ConfigParser, StartupFeaturesNeedOnloadTrueWrittenExactlyOrTheAttributeInAnyCase) {
  auto config = parse(widget(R"(
    <feature name="Capitals"><param name="onload" value="TRUE"/></feature>
    <feature name="Attribute"><param name="ios-package" value="A" onload="TRUE"/></feature>
    <feature name="Exact"><param name="OnLoad" value="true"/></feature>
    <feature name="Twice"><param name="onload" value="true"/><param name="onload" value="true"/></feature>
    <feature name="NoValue"><param name="onload"/></feature>)"));
  // "TRUE" as a param's value does not count, but as an `onload` attribute it does. "OnLoad"
  // matches because param names are lower-cased, and a feature that asks twice is listed twice.
  EXPECT_EQ(config.startupPluginNames(), (std::vector<std::string>{"attribute", "exact", "twice", "twice"}));
}

TEST(ConfigParser, ParamsCountOnlyInsideAnOpenFeature) {
  auto config = parse(widget(R"(
    <feature name="Device"><param name="ios-package" value="TWKDevice"/></feature>
    <param name="ios-package" value="Stray"/>
    <param name="onload" value="true"/>
    <feature><param name="ios-package" value="Nameless"/></feature>
    <feature name="Dropped"><param name="ios-package" value="X"/><param name="IOS-PACKAGE"/></feature>)"));
  // The stray params follow a closed feature, and a feature without a name opens none. "Dropped"
  // is mapped to X first, then removed by the param that has no value.
  EXPECT_EQ(config.pluginsDict(), (Json{{"device", "TWKDevice"}}));
  EXPECT_TRUE(config.startupPluginNames().empty());
}

TEST(ConfigParser, ElementsCountInAnyNesting) {
  auto config = parse(R"(<root><platform name="ios"><feature name="Nested"><wrapper>
      <param name="ios-package" value="TWKNested"/></wrapper></feature>
      <preference name="Deep" value="1"/></platform><content src="a.html"/></root>)");
  // The `wrapper` between feature and param makes no difference, since the feature name stays set
  // until the feature's own closing tag.
  EXPECT_EQ(config.pluginsDict(), (Json{{"nested", "TWKNested"}}));
  EXPECT_EQ(config.settings(), (Json{{"deep", "1"}}));
  EXPECT_EQ(config.startPage(), "a.html");
}

TEST(ConfigParser, TheLastContentElementSetsTheStartPage) {
  EXPECT_FALSE(parse(widget("")).startPage());
  EXPECT_EQ(parse(widget(R"(<content src="a.html"/><content src="b.html?x=1"/>)")).startPage(), "b.html?x=1");
}

TEST(ConfigParser, AParseErrorKeepsWhatWasReadBeforeItSilently) {
  twk::LogCapture capture;
  auto config = parse(widget(R"(
    <preference name="Before" value="1"/>
    <feature name="Open"><param name="ios-package" value="TWKOpen"/>
    <preference name="Broken" value="1">
    </feature>
    <preference name="After" value="1"/>)"));
  // "Broken" is reported when its tag opens, so it is kept. The error comes at </feature>, which
  // does not match the open preference, and "After" is not reached.
  EXPECT_EQ(config.settings(), (Json{{"before", "1"}, {"broken", "1"}}));
  EXPECT_EQ(config.pluginsDict(), (Json{{"open", "TWKOpen"}}));
  EXPECT_TRUE(capture.lines().empty());
}
