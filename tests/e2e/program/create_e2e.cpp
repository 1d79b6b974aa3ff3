// tanwick create, then tanwick check, then tanwick run of the new bundle: the page loads
// and the native side answers it.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/tools_e2e_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(CreateCommand, ANewBundlePassesTheCheckAndItsPageReachesDeviceReady) {
  e2e::DataFolder folder;
  fs::create_directories(folder.path());
  const std::string bundle = (folder / "hello").string();
  auto created = e2e::runCommand({"create", bundle, "--id", "org.example.hello", "--name", "Hello \"World\" & $(x)",
                                  "--services", "console,file,notification,device"});
  ASSERT_EQ(created.status, 0) << created.transcript;

  auto checked = e2e::runCommand({"check", bundle});
  EXPECT_EQ(checked.status, 0) << checked.transcript;
  EXPECT_NE(checked.transcript.find(bundle + ": no problems found"), std::string::npos) << checked.transcript;

  e2e::ProgramProcess run(TANWICK_E2E_PROGRAM,
                          {"run", bundle, "--data-dir", (folder / "data").string(), "--exit-after-seconds", "40"});
  EXPECT_TRUE(e2e::waitForLineHolding(run, "app://localhost/js/app.js", 40)) << run.transcript();
  EXPECT_TRUE(e2e::waitForLineHolding(run, "CONSOLE LOG deviceready: the native services answer from now on", 5))
      << run.transcript();
}

TEST(CreateCommand, RefusesAnExistingFolderABadIdentifierAMultiLineNameAndAnUnknownTemplateWritingNothing) {
  e2e::DataFolder folder;
  fs::create_directories(folder / "taken");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"create", (folder / "taken").string(), "--id", "org.example.a"}, "already exists"},
      {{"create", (folder / "new").string(), "--id", "example"}, "is not reverse-DNS"},
      {{"create", (folder / "new").string(), "--id", "org.example.a", "--name", "two\nlines"}, "a name is one line"},
      {{"create", (folder / "new").string(), "--id", "org.example.a", "--services", "fiel"}, "did you mean \"file\"?"},
      {{"create", (folder / "new").string(), "--id", "org.example.a", "--template", "typescrpt"},
       "there is no template \"typescrpt\"; did you mean \"typescript\"? (the templates: plain, typescript)"},
      {{"create", (folder / "taken").string(), "--id", "org.example.a", "--template", "typescript"}, "already exists"},
      {{"create", (folder / "new").string(), "--id", "org.$(x)", "--template", "typescript"},
       "may hold only ASCII letters"},
      {{"create", (folder / "new").string(), "--id", "org.example.a", "--name", "a\rb", "--template", "typescript"},
       "a name is one line"},
  };
  for (const auto& c : cases) {
    auto run = e2e::runCommand(c.arguments);
    EXPECT_EQ(run.status, 1) << run.transcript;
    EXPECT_NE(run.transcript.find(c.message), std::string::npos) << run.transcript;
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"taken"});
  EXPECT_TRUE(fs::is_empty(folder / "taken"));
}

TEST(CheckCommand, ExplainsBrokenBundlesAndFailsOnErrors) {
  e2e::DataFolder folder;
  fs::create_directories(folder / "broken" / "www");
  std::ofstream(folder / "broken" / "config.xml") << "<widget>\n<preference name='sheme' value='app'/>\n<oops>\n";
  std::ofstream(folder / "file.txt") << "text";
  struct Case {
    std::string bundle;
    std::vector<std::string> lines;
  } cases[] = {
      {(folder / "file.txt").string(), {(folder / "file.txt").string() + ": error: not a folder"}},
      {(folder / "broken").string(),
       {(folder / "broken" / "config.xml").string() +
            ":2: error: the preference \"sheme\" is not one the program reads; did you mean \"scheme\"?",
        (folder / "broken" / "config.xml").string() + ":4: error: the XML does not parse: no element found",
        (folder / "broken").string() + ": 4 errors, 0 warnings"}},
  };
  for (const auto& c : cases) {
    auto run = e2e::runCommand({"check", c.bundle});
    EXPECT_EQ(run.status, 1) << run.transcript;
    for (const auto& line : c.lines)
      EXPECT_NE(run.transcript.find(line), std::string::npos) << line << "\n" << run.transcript;
  }
  EXPECT_EQ(e2e::runCommand({"check", e2e::bundle("webapp")}).status, 0);
}
