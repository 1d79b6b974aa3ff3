// End-to-end tests of what a web application expects of the window it runs in, as a
// browser's: the keyboard at once, without a click first; a start at the scheme's root;
// downloads saved in the download folder while the page stays.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using e2e::DataFolder;
using e2e::reports;

namespace {

constexpr double kStartSeconds = 30;

}  // namespace

TEST(ProgramBrowser, TypingReachesTheFocusedFieldBeforeAnyClick) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, e2e::toTheEndArguments("focus", data));
  auto window = e2e::X11Window::ofProcess(process.pid(), kStartSeconds);
  ASSERT_TRUE(window) << "no window on the X display";
  ASSERT_TRUE(process.waitForLine("E2E has focus true", kStartSeconds)) << process.transcript();
  window->type("tanwick");
  EXPECT_EQ(process.waitForExit(kStartSeconds), 0) << process.transcript();
  EXPECT_EQ(reports(process), (std::vector<std::string>{"has focus true", "typed tanwick", "DONE"}))
      << process.transcript();
}

TEST(ProgramBrowser, ABundleStartsAtTheSchemesRoot) {
  DataFolder data;
  auto process = e2e::runToTheEnd("root-start", data);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{"pathname /", "DONE"})) << process->transcript();
}

namespace {

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(ProgramBrowser, ABlobDownloadIsSavedWithItsNameInTheDownloadFolderAndThePageStays) {
  DataFolder data;
  const auto home = data / "home";
  const auto saved = home / "Saved";
  std::filesystem::create_directories(home / "config");
  // The desktop's own download folder, as xdg-user-dirs writes it.
  std::ofstream(home / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Saved\"\n";
  std::vector<std::string> arguments{"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                     TANWICK_E2E_PROGRAM};
  for (auto& argument : e2e::toTheEndArguments("download", data)) arguments.push_back(argument);
  e2e::ProgramProcess process("/usr/bin/env", arguments);
  EXPECT_EQ(process.waitForExit(kStartSeconds), 0) << process.transcript();
  EXPECT_EQ(reports(process), (std::vector<std::string>{"still at app://localhost/index.html", "DONE"}))
      << process.transcript();
  EXPECT_TRUE(process.hasLine("Saved the download " + (saved / "report.csv").string())) << process.transcript();
  EXPECT_TRUE(process.hasLine("Saved the download " + (saved / "report (1).csv").string())) << process.transcript();
  EXPECT_EQ(contentsOf(saved / "report.csv"), "first,1\n");
  EXPECT_EQ(contentsOf(saved / "report (1).csv"), "second,2\n");
  EXPECT_FALSE(std::filesystem::exists(home / "report.csv"));
}
