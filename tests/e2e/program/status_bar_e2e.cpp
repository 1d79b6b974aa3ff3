// End-to-end tests of the status bar in the tanwick program: the page colours the strip
// at the top of the window and puts itself below it, and a click on the strip reaches
// the page as the status bar's tap; the strip is there for bundles that use the
// StatusBar feature or ask for it by preference, and for no other.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/screenshot_pixels.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <signal.h>

#include <string>
#include <vector>

using e2e::DataFolder;
using e2e::runArguments;

namespace {

constexpr double kStartSeconds = 30;
constexpr double kEventSeconds = 15;
constexpr int kStripHeight = 24;

}  // namespace

TEST(ProgramStatusBar, ThePageColoursTheStripAndIsLaidOutBelowIt) {
  DataFolder data;
  std::filesystem::create_directories(data.path());
  const std::string screenshot = (data / "shot.png").string();
  e2e::ProgramProcess process(
      TANWICK_E2E_PROGRAM, runArguments("statusbar", data, {"--screenshot", screenshot, "--exit-after-seconds", "40"}));
  ASSERT_EQ(process.waitForExit(45), 0) << process.transcript();
  auto screen = e2e::X11Window::screenSize();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(process.hasLine("E2E visible true")) << process.transcript();
  EXPECT_TRUE(process.hasLine("E2E size " + std::to_string(screen->width) + "x" +
                              std::to_string(screen->height - kStripHeight)))
      << process.transcript();

  std::string error;
  auto shot = e2e::ScreenshotPixels::load(screenshot, error);
  ASSERT_TRUE(shot) << error;
  const int width = shot->width(), height = shot->height();
  const auto rgb = [&](int x, int y) { return shot->rgb(x, y); };
  // The strip's background in the page's colour #C02040 (away from its texts), then the page's blue.
  for (const int y : {1, kStripHeight / 2, kStripHeight - 1})
    EXPECT_EQ(rgb(4, y), (std::vector<int>{0xC0, 0x20, 0x40})) << "strip at y " << y;
  for (const int y : {kStripHeight, height / 2, height - 1})
    EXPECT_EQ(rgb(4, y), (std::vector<int>{0x20, 0x50, 0xC0})) << "page at y " << y;
  // The time, in the light-content style's white, in the middle of the strip.
  bool white = false;
  for (int x = width / 2 - 40; x < width / 2 + 40 && !white; ++x)
    for (int y = 0; y < kStripHeight && !white; ++y) white = rgb(x, y) == std::vector<int>{255, 255, 255};
  EXPECT_TRUE(white) << "no light text in the strip";
}

TEST(ProgramStatusBar, AClickOnTheStripReachesThePageAsATap) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("statusbar", data));
  ASSERT_TRUE(process.waitForLine("E2E visible true", kStartSeconds)) << process.transcript();
  auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
  ASSERT_TRUE(window) << "no window on the X display";
  auto screen = e2e::X11Window::screenSize();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(process.waitForLine(
      "E2E size " + std::to_string(screen->width) + "x" + std::to_string(screen->height - kStripHeight), kEventSeconds))
      << process.transcript();

  window->click(10, kStripHeight / 2);
  EXPECT_TRUE(process.waitForLine(R"(E2E event 1 {"type":"tap"})", kEventSeconds)) << process.transcript();
  window->click(10, kStripHeight / 2);
  EXPECT_TRUE(process.waitForLine(R"(E2E event 2 {"type":"tap"})", kEventSeconds)) << process.transcript();
  EXPECT_EQ(process.linesStartingWith("E2E page click").size(), 0u) << "a tap on the strip is not the page's";

  process.sendSignal(SIGTERM);
  EXPECT_EQ(process.waitForExit(kEventSeconds), 0) << process.transcript();
}

TEST(ProgramStatusBar, WithDefaultScrollToTopAClickOnTheStripScrollsThePageToItsTop) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("statusbar-scroll-to-top", data));
  ASSERT_TRUE(process.waitForLine("E2E scrolled to 3000", kStartSeconds)) << process.transcript();
  auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
  ASSERT_TRUE(window) << "no window on the X display";
  window->click(10, kStripHeight / 2);
  EXPECT_TRUE(process.waitForLine("E2E after the tap at 0", kEventSeconds)) << process.transcript();

  process.sendSignal(SIGTERM);
  EXPECT_EQ(process.waitForExit(kEventSeconds), 0) << process.transcript();
}

TEST(ProgramStatusBar, TheStripIsThereForTheFeatureOrThePreferenceOnly) {
  const struct {
    const char* bundle;
    bool strip;
  } cases[] = {{"strip-none", false}, {"strip-preference", true}, {"statusbar", true}};
  for (const auto& c : cases) {
    DataFolder data;
    std::filesystem::create_directories(data.path());
    const std::string screenshot = (data / "shot.png").string();
    e2e::ProgramProcess process(
        TANWICK_E2E_PROGRAM, runArguments(c.bundle, data, {"--screenshot", screenshot, "--exit-after-seconds", "40"}));
    ASSERT_EQ(process.waitForExit(45), 0) << process.transcript();
    std::string error;
    auto shot = e2e::ScreenshotPixels::load(screenshot, error);
    ASSERT_TRUE(shot) << error;
    // The strip's time, in the middle of its top, is the only thing there that is not the page.
    const auto pageColour = shot->rgb(shot->width() / 2, shot->height() / 2);
    int notPage = 0;
    for (int x = shot->width() / 2 - 60; x < shot->width() / 2 + 60; ++x)
      for (int y = 0; y < kStripHeight; ++y) notPage += shot->rgb(x, y) != pageColour;
    EXPECT_EQ(notPage > 0, c.strip) << c.bundle << ": " << notPage << " pixels of the top are not the page's";
  }
}
