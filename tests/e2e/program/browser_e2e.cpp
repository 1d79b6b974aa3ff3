// End-to-end tests of what a web application expects of the window it runs in, as a
// browser's: the keyboard at once, without a click first; a start at the scheme's root.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>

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
