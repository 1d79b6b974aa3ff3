// End-to-end test of the keyboard service in the tanwick program: the page's scrolling
// pinned and freed, then, with a text field of
// the page focused, the window gets shorter as a phone's on-screen keyboard makes it, and
// the page hears of a keyboard of that height; the height comes back and the page hears
// that it went, and closing the keyboard takes the focus from the field.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

using e2e::DataFolder;
using e2e::reports;
using e2e::runArguments;

TEST(ProgramKeyboard, AShorterWindowWithAFocusedFieldIsAKeyboardOfTheLostHeight) {
  constexpr double kStartSeconds = 30, kEventSeconds = 15;
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("keyboard", data));
  ASSERT_TRUE(process.waitForLine("E2E focused true", kStartSeconds + kEventSeconds)) << process.transcript();
  auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
  ASSERT_TRUE(window) << "no window on the X display";
  auto screen = e2e::X11Window::screenSize();
  ASSERT_TRUE(screen);

  window->resize(screen->width, screen->height - 291);
  ASSERT_TRUE(process.waitForLine("E2E showkeyboard 291", kEventSeconds)) << process.transcript();
  window->resize(screen->width, screen->height);
  ASSERT_TRUE(process.waitForLine("E2E field lost the focus", kEventSeconds)) << process.transcript();

  EXPECT_EQ(reports(process), (std::vector<std::string>{
                                  "pinned at 0,0",
                                  "scrolls again to 500",
                                  "focused true",
                                  "keyboardshow 291 visible true",
                                  "showkeyboard 291",
                                  "keyboardhide visible false",
                                  "hidekeyboard",
                                  "field lost the focus",
                              }))
      << process.transcript();
  process.sendSignal(SIGTERM);
  EXPECT_EQ(process.waitForExit(kEventSeconds), 0) << process.transcript();
}
