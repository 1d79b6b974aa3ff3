// End-to-end tests of the application as itself on the desktop: its window's class and
// icon come from its bundle, so that a dock ties the window to the launcher entry, and the
// window opens as large as the bundle asks unless asked to take the whole screen.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>

#include <signal.h>

using e2e::DataFolder;
using e2e::runArguments;

namespace {

constexpr double kStartSeconds = 30;
constexpr double kEventSeconds = 15;

}  // namespace

TEST(ProgramIdentity, TheWindowHasTheBundlesClassIconAndSize) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("identity", data));
  ASSERT_TRUE(process.waitForLine("E2E ready 640x480", kStartSeconds)) << process.transcript();
  auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
  ASSERT_TRUE(window) << "no window on the X display";

  // What the launcher entry names as StartupWMClass (and Icon): the bundle's identifier,
  // whatever data folder this copy runs on.
  EXPECT_EQ(window->windowClass(),
            (std::pair<std::string, std::string>{"org.tanwick.e2e.identity", "org.tanwick.e2e.identity"}));
  const auto size = window->size();
  EXPECT_EQ(std::pair(size.width, size.height), std::pair(640, 480));
  // The bundle's icon is all one red: every picture of it is red in the middle.
  const auto icons = window->icons();
  ASSERT_FALSE(icons.empty()) << "no _NET_WM_ICON";
  for (const auto& icon : icons) EXPECT_EQ(icon.middle, 0xffd02030UL) << icon.width << "x" << icon.height;
  process.sendSignal(SIGTERM);
  EXPECT_EQ(process.waitForExit(kEventSeconds), 0) << process.transcript();
}

TEST(ProgramIdentity, AskedForTheWholeScreenTheWindowTakesItAsWithoutASize) {
  auto screen = e2e::X11Window::screenSize();
  ASSERT_TRUE(screen);
  for (const std::string bundle : {"identity", "device"}) {
    SCOPED_TRACE(bundle);
    DataFolder data;
    std::vector<std::string> more;
    if (bundle == "identity") more.push_back("--full-window");
    e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments(bundle, data, more));
    auto window = e2e::X11Window::ofProcess(process.pid(), kStartSeconds);
    ASSERT_TRUE(window) << "no window on the X display\n" << process.transcript();
    const auto size = window->size();
    EXPECT_EQ(std::pair(size.width, size.height), std::pair(screen->width, screen->height));
    process.sendSignal(SIGTERM);
    EXPECT_EQ(process.waitForExit(kEventSeconds), 0) << process.transcript();
  }
}
