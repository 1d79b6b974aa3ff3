#include "app/check_bundle.hpp"

#include "app/class_table.hpp"
#include "platform/foundation/bundle_testing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

const char* kInfo =
    "<key>CFBundleIdentifier</key><string>org.example.app</string>\n"
    "<key>CFBundleName</key><string>App</string>\n"
    "<key>CFBundleIconFile</key><string>icon.svg</string>\n";

// A config.xml whose line 1 is the application element; `body` starts on line 2.
std::string configWith(const std::string& body) { return "<widget id='org.example.app'>\n" + body + "</widget>\n"; }

const char* kFilter =
    "<feature name='IntentAndNavigationFilter'>\n"
    "  <param name='ios-package' value='TWKIntentAndNavigationFilter'/>\n"
    "  <param name='onload' value='true'/>\n"
    "</feature>\n";

// A bundle the checker finds nothing wrong with.
void writeGoodBundle(const twk::TemporaryDirectory& dir) {
  dir.write("Info.plist", twk::infoPlistWith(kInfo));
  dir.write("config.xml", configWith(std::string("<content src='index.html'/>\n") + kFilter +
                                     "<preference name='scheme' value='app'/>\n"));
  dir.write("www/index.html", "<!doctype html><title>app</title>");
  dir.write("icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
}

std::vector<BundleProblem> check(const std::string& path) { return checkBundle(path, tanwickClassNames()); }

}  // namespace

TEST(CheckBundle, AGoodBundleAndTheDemoHaveNoErrors) {
  twk::TemporaryDirectory dir;
  writeGoodBundle(dir);
  EXPECT_TRUE(check(dir.path()).empty());

  for (const auto& problem : check(std::string(TANWICK_SOURCE_DIR) + "/examples/demo"))
    EXPECT_EQ(problem.severity, BundleProblem::Severity::Warning) << problem.message;
}

TEST(CheckBundle, EachBrokenBundleGetsItsMessageAtItsFileAndLine) {
  struct Case {
    const char* what;
    std::function<void(const twk::TemporaryDirectory&)> breakIt;
    const char* file;
    size_t line;
    BundleProblem::Severity severity;
    const char* message;
  };
  using S = BundleProblem::Severity;
  const Case cases[] = {
      {"config.xml that does not parse",
       [](auto& d) {
         d.write("config.xml", configWith(std::string(kFilter) + "<preference name='scheme' value='app'>\n"));
       },
       "config.xml", 7, S::Error, "the XML does not parse: mismatched tag (column 2); the program stops reading here"},
      {"unknown class",
       [](auto& d) {
         d.write("config.xml", configWith(std::string(kFilter) +
                                          "<feature name='Device'>\n  <param name='ios-package' value='TWKDevise'/>\n"
                                          "</feature>\n"));
       },
       "config.xml", 7, S::Error,
       "the feature \"Device\" names the class \"TWKDevise\", which the program does not have; did you mean "
       "\"TWKDevice\"?"},
      {"feature without a class",
       [](auto& d) { d.write("config.xml", configWith(std::string(kFilter) + "<feature name='Media'/>\n")); },
       "config.xml", 6, S::Warning, "the feature \"Media\" has no <param name=\"ios-package\""},
      {"missing start page",
       [](auto& d) { d.write("config.xml", configWith(std::string(kFilter) + "<content src='main.html?x=1'/>\n")); },
       "config.xml", 6, S::Error, "the start page www/main.html?x=1 does not exist"},
      {"missing default start page",
       [](auto& d) {
         d.write("config.xml", configWith(kFilter));
         fs::remove(d.pathOf("www/index.html"));
       },
       "config.xml", 0, S::Error,
       "the start page www/index.html does not exist (no <content src=\"...\"/> names another)"},
      {"missing web folder", [](auto& d) { fs::remove_all(d.pathOf("www")); }, "www", 0, S::Error,
       "the web folder www/ is missing: the application has no page to show"},
      {"project not installed yet",
       [](auto& d) {
         fs::remove_all(d.pathOf("www"));
         d.write("package.json", "{}");
       },
       "www", 0, S::Error, "no page to show; it is built from this project's sources: run npm ci, then npm run build"},
      {"project installed, not built yet",
       [](auto& d) {
         fs::remove_all(d.pathOf("www"));
         d.write("package.json", "{}");
         fs::create_directory(d.pathOf("node_modules"));
       },
       "www", 0, S::Error, "no page to show; it is built from this project's sources: run npm run build"},
      {"scheme without the filter",
       [](auto& d) {
         d.write("config.xml", configWith("<content src='index.html'/>\n<preference name='Scheme' value='app'/>\n"));
       },
       "config.xml", 3, S::Error,
       "the page is served through the application scheme \"app\", but the navigation filter does not load at "
       "start-up"},
      {"filter not at start-up",
       [](auto& d) {
         d.write("config.xml",
                 configWith("<feature name='IntentAndNavigationFilter'>\n"
                            "<param name='ios-package' value='TWKIntentAndNavigationFilter'/>\n</feature>\n"
                            "<preference name='scheme' value='app'/>\n"));
       },
       "config.xml", 5, S::Error, "the navigation filter does not load at start-up"},
      {"unknown preference",
       [](auto& d) {
         d.write("config.xml",
                 configWith(std::string(kFilter) + "<preference name='AutoHideSplashscren' value='true'/>\n"));
       },
       "config.xml", 6, S::Error,
       "the preference \"AutoHideSplashscren\" is not one the program reads; did you mean \"AutoHideSplashScreen\"?"},
      {"missing config.xml", [](auto& d) { fs::remove(d.pathOf("config.xml")); }, "config.xml", 0, S::Error,
       "config.xml is missing"},
      {"config.xml of 100 MB",
       [](auto& d) { fs::resize_file(d.write("config.xml", configWith(kFilter)), 100 * 1024 * 1024); }, "config.xml", 0,
       S::Error, "config.xml is 104857600 bytes, far more than a configuration holds; it is not read"},
      {"config.xml that is not text",
       [](auto& d) { d.write("config.xml", std::string("<widget>\n<a/>\n\x89PNG\0\0", 18)); }, "config.xml", 3,
       S::Error, "config.xml is not a text file: the byte 0x89 is not UTF-8 text"},
      {"config.xml that is a folder",
       [](auto& d) {
         fs::remove(d.pathOf("config.xml"));
         fs::create_directory(d.pathOf("config.xml"));
       },
       "config.xml", 0, S::Error, "config.xml is not a file"},
      {"missing Info.plist", [](auto& d) { fs::remove(d.pathOf("Info.plist")); }, "Info.plist", 0, S::Error,
       "Info.plist is missing"},
      {"Info.plist that does not parse", [](auto& d) { d.write("Info.plist", "<plist><dict><key>a</key></plist>"); },
       "Info.plist", 0, S::Error, "not a property list: "},
      {"no name",
       [](auto& d) {
         d.write("Info.plist", twk::infoPlistWith("<key>CFBundleIdentifier</key><string>a.b</string>\n"
                                                  "<key>CFBundleIconFile</key><string>icon.svg</string>\n"));
       },
       "Info.plist", 0, S::Warning, "neither CFBundleDisplayName nor CFBundleName"},
      {"missing identifier",
       [](auto& d) {
         d.write("Info.plist", twk::infoPlistWith("<key>CFBundleName</key><string>App</string>\n"
                                                  "<key>CFBundleIconFile</key><string>icon.svg</string>\n"));
       },
       "Info.plist", 0, S::Error, "the key CFBundleIdentifier is missing"},
      {"mistyped identifier",
       [](auto& d) {
         d.write("Info.plist",
                 twk::infoPlistWith(std::string(kInfo) + "<key>CFBundleVersion</key><integer>1</integer>\n"));
       },
       "Info.plist", 7, S::Error, "CFBundleVersion must be a non-empty <string>"},
      {"unknown orientation",
       [](auto& d) {
         d.write("Info.plist",
                 twk::infoPlistWith(std::string(kInfo) + "<key>UISupportedInterfaceOrientations</key>\n<array><string>"
                                                         "UIInterfaceOrientationPortait</string></array>\n"));
       },
       "Info.plist", 7, S::Error,
       "the orientation \"UIInterfaceOrientationPortait\" is not one the program knows; did you mean "
       "\"UIInterfaceOrientationPortrait\""},
      {"URL types without schemes",
       [](auto& d) {
         d.write("Info.plist", twk::infoPlistWith(std::string(kInfo) +
                                                  "<key>CFBundleURLTypes</key>\n<array><dict><key>CFBundleURLName</key>"
                                                  "<string>x</string></dict></array>\n"));
       },
       "Info.plist", 7, S::Error, "each <dict> of CFBundleURLTypes needs CFBundleURLSchemes"},
      {"exits on suspend as text",
       [](auto& d) {
         d.write("Info.plist", twk::infoPlistWith(std::string(kInfo) +
                                                  "<key>UIApplicationExitsOnSuspend</key><string>yes</string>\n"));
       },
       "Info.plist", 7, S::Error, "UIApplicationExitsOnSuspend must be <true/>, <false/> or a number"},
      {"missing icon file", [](auto& d) { fs::remove(d.pathOf("icon.svg")); }, "Info.plist", 6, S::Warning,
       "the icon icon.svg (CFBundleIconFile) is no PNG or SVG file inside the bundle: it is left out"},
      {"icon outside the bundle",
       [](auto& d) {
         d.write("Info.plist", twk::infoPlistWith(std::string(kInfo) +
                                                  "<key>CFBundleIconFiles</key>\n<array><string>../icon.svg</string>"
                                                  "<string>icon.svg</string></array>\n"));
       },
       "Info.plist", 7, S::Warning, "the icon ../icon.svg (CFBundleIconFiles) is no PNG or SVG file inside the bundle"},
      {"no icon at all",
       [](auto& d) {
         d.write("Info.plist", twk::infoPlistWith("<key>CFBundleIdentifier</key><string>a.b</string>\n"
                                                  "<key>CFBundleName</key><string>A</string>\n"));
         fs::remove(d.pathOf("icon.svg"));
       },
       "Info.plist", 0, S::Warning,
       "no icon (CFBundleIconFiles, CFBundleIconFile, or icon.svg or icon.png in the bundle): the runtime's default "
       "icon stands for it"},
  };
  for (const auto& c : cases) {
    twk::TemporaryDirectory dir;
    writeGoodBundle(dir);
    c.breakIt(dir);
    const auto problems = check(dir.path());
    ASSERT_EQ(problems.size(), 1u) << c.what << ": "
                                   << (problems.empty() ? "" : problems[0].message + " / " + problems.back().message);
    EXPECT_EQ(problems[0].file, c.file) << c.what;
    EXPECT_EQ(problems[0].line, c.line) << c.what;
    EXPECT_EQ(problems[0].severity, c.severity) << c.what;
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << c.what << ": " << problems[0].message;
  }
}

TEST(CheckBundle, ABundleThatIsNotAFolderIsOneErrorAndProblemsReadAsCompilerLines) {
  twk::TemporaryDirectory dir;
  const auto file = dir.write("app.zip", "PK");
  const auto problems = check(file);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(describeProblem(file, problems[0]),
            file + ": error: not a folder: an application bundle is a folder holding Info.plist, config.xml and www/");
  EXPECT_EQ(check(dir.pathOf("nothing"))[0].message, "there is nothing at this path");
  EXPECT_EQ(describeProblem("b", {BundleProblem::Severity::Warning, "Info.plist", 4, "x"}),
            "b/Info.plist:4: warning: x");
}

TEST(CheckBundle, ProblemsOfOneFileComeInLineOrderAfterAParseErrorWhatCameBeforeIsStillChecked) {
  twk::TemporaryDirectory dir;
  writeGoodBundle(dir);
  dir.write("config.xml", configWith("<preference name='Bogus' value='1'/>\n<feature name='F'>\n"
                                     "<param name='ios-package' value='Nope'/>\n</feature>\n<oops>\n"));
  const auto problems = check(dir.path());
  std::vector<size_t> lines;
  for (const auto& problem : problems) lines.push_back(problem.line);
  EXPECT_EQ(lines, (std::vector<size_t>{2, 4, 7}));
}
