/*
 * Builds small bundles in temporary directories and checks what the bundle class reads from them.
 * Log output is captured where a malformed file must be reported, and its lines are counted so
 * that silence is checked as well. Two settings are process-wide, the language variable and the
 * main bundle; the tests that change them put the earlier value back.
 */
#include "platform/foundation/bundle.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using twk::Bundle;
using twk::TemporaryDirectory;

namespace {

// Sets LANG for one scope. The optional tells a variable that was unset, and must be removed
// again, from one that was set to an empty text.
struct ScopedLang {
  explicit ScopedLang(const char* value) {
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("LANG")) saved = old;
    setenv("LANG", value, 1);
  }
  ~ScopedLang() {
    if (saved)
      setenv("LANG", saved->c_str(), 1);
    else
      unsetenv("LANG");
  }
  std::optional<std::string> saved;
};

}  // namespace

TEST(Bundle, ReadsTheInfoDictionaryAndIdentifier) {
  TemporaryDirectory dir;
  // The name is empty and the version is a number, so each fails a different check in
  // stringForInfoDictionaryKey.
  dir.write("App/Info.plist", twk::infoPlistWith("<key>CFBundleIdentifier</key><string>org.example.app</string>"
                                                 "<key>CFBundleExecutable</key><string>App</string>"
                                                 "<key>CFBundleName</key><string></string>"
                                                 "<key>CFBundleVersion</key><integer>3</integer>"));
  // Opened with a trailing slash on purpose: bundlePath must drop it, and bundleURL must show it
  // again as the mark of a directory.
  auto bundle = Bundle::bundleWithPath(dir.pathOf("App/"));
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->bundlePath(), dir.pathOf("App"));
  EXPECT_EQ(bundle->bundleIdentifier(), "org.example.app");
  EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleExecutable"), Json("App"));
  EXPECT_FALSE(bundle->objectForInfoDictionaryKey("Missing"));
  EXPECT_EQ(bundle->stringForInfoDictionaryKey("CFBundleExecutable"), "App");
  // Only a text with something in it counts as one.
  for (const char* key : {"Missing", "CFBundleName", "CFBundleVersion"}) {
    EXPECT_FALSE(bundle->stringForInfoDictionaryKey(key)) << key;
  }
  EXPECT_EQ(bundle->bundleURL().absoluteString(), "file://" + dir.pathOf("App/"));
}

TEST(Bundle, MissingOrMalformedInfoPlistGivesAnEmptyDictionary) {
  TemporaryDirectory dir;
  dir.write("Bare/config.xml", "<widget/>");
  // "Broken" has a key without a value and fails in the reader; "Listed" parses, but its top value
  // is an array. "Bare" has no Info.plist, which is not logged, hence two lines for three bundles.
  dir.write("Broken/Info.plist", "<plist><dict><key>a</key></plist>");
  dir.write("Listed/Info.plist", "<plist><array/></plist>");
  twk::LogCapture capture;
  for (const char* name : {"Bare", "Broken", "Listed"}) {
    auto bundle = Bundle::bundleWithPath(dir.pathOf(name));
    ASSERT_NE(bundle, nullptr) << name;
    EXPECT_EQ(bundle->infoDictionary(), Json::object()) << name;
    EXPECT_FALSE(bundle->bundleIdentifier()) << name;
  }
  EXPECT_EQ(capture.lines().size(), 2u);  // the malformed ones
  // Only the start is compared, since the reader's own reason follows. The loop opens "Broken"
  // before "Listed", so its line comes first.
  EXPECT_EQ(capture.lines()[0].rfind("Bundle " + dir.pathOf("Broken") + " has a malformed Info.plist: ", 0), 0u);
  EXPECT_EQ(Bundle::bundleWithPath(dir.pathOf("Nowhere")), nullptr);
  // The path exists but is a file, which is not a bundle.
  EXPECT_EQ(Bundle::bundleWithPath(dir.pathOf("Bare/config.xml")), nullptr);
}

TEST(Bundle, FindsResourcesByNameTypeAndDirectory) {
  TemporaryDirectory dir;
  dir.write("App/Info.plist", twk::infoPlistWith(""));
  dir.write("App/config.xml", "<widget/>");
  dir.write("App/www/index.html", "<html/>");
  dir.write("App/www/js/app.js", "");
  dir.write("App/TWKCapture.bundle/Info.plist", twk::infoPlistWith(""));
  auto bundle = Bundle::bundleWithPath(dir.pathOf("App"));
  const std::string root = dir.pathOf("App");

  EXPECT_EQ(bundle->pathForResource("config.xml"), root + "/config.xml");
  EXPECT_EQ(bundle->pathForResource("config", "xml"), root + "/config.xml");
  EXPECT_EQ(bundle->pathForResource("index", "html", "www"), root + "/www/index.html");
  EXPECT_EQ(bundle->pathForResource("js/app.js", "", "www"), root + "/www/js/app.js");
  // A directory counts as a resource too, and its URL below ends in a slash while the file's does
  // not.
  EXPECT_EQ(bundle->pathForResource("www"), root + "/www");
  EXPECT_FALSE(bundle->pathForResource("missing", "html", "www"));
  EXPECT_FALSE(bundle->pathForResource(""));
  EXPECT_EQ(bundle->URLForResource("www")->absoluteString(), "file://" + root + "/www/");
  EXPECT_EQ(bundle->URLForResource("index.html", "", "www")->absoluteString(), "file://" + root + "/www/index.html");

  auto inner = Bundle::bundleWithPath(*bundle->pathForResource("TWKCapture", "bundle"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->bundlePath(), root + "/TWKCapture.bundle");
}

TEST(Bundle, LocalizedStringsPreferTheUserLanguageThenBaseThenTheTop) {
  TemporaryDirectory dir;
  dir.write("App/Info.plist", twk::infoPlistWith(""));
  dir.write("App/de.lproj/Localizable.strings", "\"stop\" = \"Halt\";\n");
  dir.write("App/Base.lproj/Localizable.strings", "\"stop\" = \"Stop\";\n\"play\" = \"Play\";\n");
  // "play" stands here and in Base.lproj, so getting "Play" proves that the top table does not
  // override; "quote" stands only here, so finding it proves that the gaps are filled.
  dir.write(
      "App/Localizable.strings",
      "/* top */ \"play\" = \"ignored\"; // later places only fill gaps\n\"quote\" = \"say \\\"hi\\\"\\n\\u00e9\";");
  // The text ends where a value should start. It has a table name of its own, so the lookups in
  // the default table do not touch it.
  dir.write("App/Other.strings", "\"broken\" = ");

  // Has to come before the first lookup, because the language is read when a table is first
  // merged.
  ScopedLang german("de_DE.UTF-8");
  auto bundle = Bundle::bundleWithPath(dir.pathOf("App"));
  EXPECT_EQ(bundle->localizedStringForKey("stop"), "Halt");
  EXPECT_EQ(bundle->localizedStringForKey("play"), "Play");
  EXPECT_EQ(bundle->localizedStringForKey("quote"), "say \"hi\"\n\xC3\xA9");
  EXPECT_FALSE(bundle->localizedStringForKey("missing"));

  twk::LogCapture capture;
  EXPECT_FALSE(bundle->localizedStringForKey("broken", "Other"));
  // Exactly one line: the language and Base folders have no Other.strings, and a missing file is
  // passed over silently.
  EXPECT_EQ(capture.count("String table " + dir.pathOf("App/Other.strings") + " is malformed and was skipped."), 1u);
}

TEST(Bundle, StringTableParserRejectsMalformedText) {
  // In order: no semicolon, no equals sign, a key whose closing quote is missing, an open comment,
  // texts without quotes, and an escape with two digits instead of four. In the third, the key
  // runs on to the quote before b, and b is then not the expected equals sign.
  for (const char* text : {"\"a\" = \"b\"", "\"a\" \"b\";", "\"a = \"b\";", "/* open", "a = b;", "\"a\" = \"\\u12\";"})
    EXPECT_FALSE(twk::parseStringTable(text)) << text;
  EXPECT_EQ(twk::parseStringTable(""), (std::map<std::string, std::string>{}));
}

TEST(Bundle, TheMainBundleIsWhatTheProgramSetsAndHoldsThePlugInBundles) {
  TemporaryDirectory dir;
  dir.write("App/Info.plist", twk::infoPlistWith(""));
  dir.write("App/TWKCapture.bundle/Localizable.strings", "\"Stop\" = \"Stop recording\";");
  // The main bundle is shared by the whole process, so it is kept here and set again at the end
  // for the tests that follow.
  auto previous = Bundle::mainBundle();
  auto bundle = Bundle::bundleWithPath(dir.pathOf("App"));
  Bundle::setMainBundle(bundle);
  EXPECT_EQ(Bundle::mainBundle(), bundle);

  auto capture = Bundle::pluginBundle("TWKCapture");
  ASSERT_NE(capture, nullptr);
  // The inner bundle has no Info.plist and still opens; the text comes from the table at its own
  // top folder.
  EXPECT_EQ(capture->localizedStringForKey("Stop"), "Stop recording");
  EXPECT_EQ(Bundle::pluginBundle("TWKOther"), nullptr);
  Bundle::setMainBundle(nullptr);
  // Without a main bundle there is nowhere to search, so even a plug-in bundle that exists on disk
  // gives null.
  EXPECT_EQ(Bundle::pluginBundle("TWKCapture"), nullptr);
  Bundle::setMainBundle(previous);
}
