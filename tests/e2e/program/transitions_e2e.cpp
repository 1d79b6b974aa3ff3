// End-to-end tests of the page transitions in the tanwick program: the page asks for a
// transition over the real bridge, and the screen of the virtual display shows the picture
// of the old page over (or beside) the new one while it runs, and the new page alone after.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using e2e::DataFolder;
using e2e::runArguments;

namespace {

constexpr double kStartSeconds = 30;
constexpr double kStepSeconds = 15;

enum class Shade { Red, Blue, Green, Other };

// The pages are red (#c02040), blue (#2050c0) and green (#20a040); the slide dims the
// picture of the old page towards black, which keeps it red.
Shade shadeAt(const e2e::ScreenImage& screen, int x, int y) {
  const auto rgb = screen.at(x, y);
  const int red = rgb[0], green = rgb[1], blue = rgb[2];
  if (red > 0x40 && red > 2 * blue && red > 2 * green) return Shade::Red;
  if (blue > 0x80 && blue > 2 * red && blue > green) return Shade::Blue;
  if (green > 0x80 && green > 2 * red && green > blue) return Shade::Green;
  return Shade::Other;
}

// The shades along the middle row, one every 8 pixels.
std::vector<Shade> middleRow(const e2e::ScreenImage& screen) {
  std::vector<Shade> row;
  for (int x = 4; x < screen.width - 4; x += 8) row.push_back(shadeAt(screen, x, screen.height / 2));
  return row;
}

bool all(const std::vector<Shade>& row, Shade shade) {
  return std::all_of(row.begin(), row.end(), [shade](Shade s) { return s == shade; });
}

// Kept for people to look at, beside the other tests' screenshots.
void keep(const e2e::ScreenImage& screen, const std::string& name) {
  std::filesystem::create_directories(TANWICK_E2E_SCREENSHOTS);
  e2e::savePNG(screen, (std::filesystem::path(TANWICK_E2E_SCREENSHOTS) / name).string());
}

}  // namespace

TEST(ProgramTransitions, ASlideShowsTheOldPagesPictureBesideTheComingPageThenOnlyTheNewPage) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("transitions", data, {"--exit-after-seconds", "60"}));
  ASSERT_TRUE(process.waitForLine("E2E sliding", kStartSeconds)) << process.transcript();

  // Four seconds of slide: a second into it, the new page has come a quarter of the way
  // in from the right over the old page's dimmed picture, which moves left more slowly.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  auto midway = e2e::captureScreen();
  ASSERT_TRUE(midway) << "no X display";
  keep(*midway, "transition-slide-midway.png");
  const auto row = middleRow(*midway);
  ASSERT_FALSE(process.hasLine("E2E slide OK")) << "the slide ended before the screen was looked at";
  const auto firstBlue = std::find(row.begin(), row.end(), Shade::Blue);
  ASSERT_NE(firstBlue, row.end()) << "the new page is not on screen yet";
  ASSERT_NE(firstBlue, row.begin()) << "the old page's picture is gone already";
  EXPECT_TRUE(std::all_of(row.begin(), firstBlue, [](Shade s) { return s == Shade::Red; }))
      << "left of the coming page: the old page's picture";
  EXPECT_TRUE(std::all_of(firstBlue, row.end(), [](Shade s) { return s == Shade::Blue; }))
      << "from its left edge on: the new page";

  ASSERT_TRUE(process.waitForLine("E2E slide OK", kStepSeconds)) << process.transcript();
  ASSERT_TRUE(process.waitForLine("E2E after slide", kStepSeconds)) << process.transcript();
  auto after = e2e::captureScreen();
  ASSERT_TRUE(after);
  keep(*after, "transition-slide-after.png");
  EXPECT_TRUE(all(middleRow(*after), Shade::Blue)) << "only the new page is left";

  // Refused requests answer with the reason and leave no picture over the page, which
  // shows its own new colour.
  ASSERT_TRUE(process.waitForLine("E2E green", kStepSeconds)) << process.transcript();
  EXPECT_TRUE(process.hasLine("E2E fade error href must be null, a .html file or a #navigationhash"))
      << process.transcript();
  EXPECT_TRUE(process.hasLine("E2E flip error direction should be one of up|down|left|right")) << process.transcript();
  auto green = e2e::captureScreen();
  ASSERT_TRUE(green);
  EXPECT_TRUE(all(middleRow(*green), Shade::Green)) << "a picture of the page stayed over it";
  ASSERT_TRUE(process.waitForLine("E2E DONE", kStepSeconds)) << process.transcript();
}

TEST(ProgramTransitions, AHeldBackFlipKeepsTheOldPageOnScreenUntilTheNewPageRunsIt) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM,
                              runArguments("transitions-held", data, {"--exit-after-seconds", "60"}));
  ASSERT_TRUE(process.waitForLine("E2E page two", kStartSeconds)) << process.transcript();
  EXPECT_TRUE(process.hasLine("E2E held OK")) << process.transcript();

  // The second page has loaded under the picture of the first, which hides it.
  auto held = e2e::captureScreen();
  ASSERT_TRUE(held) << "no X display";
  keep(*held, "transition-flip-held.png");
  ASSERT_FALSE(process.hasLine("E2E executing")) << "the page ran the flip before the screen was looked at";
  EXPECT_TRUE(all(middleRow(*held), Shade::Red)) << "the held-back picture of the first page is not over the second";

  // A third into the flip of a second and a half the page has turned part of the way
  // about its middle: the middle shows a page, the window's edges what lies behind it.
  ASSERT_TRUE(process.waitForLine("E2E executing", kStepSeconds)) << process.transcript();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto turning = e2e::captureScreen();
  ASSERT_TRUE(turning);
  keep(*turning, "transition-flip-midway.png");
  ASSERT_FALSE(process.hasLine("E2E executed OK")) << "the flip ended before the screen was looked at";
  const auto turningRow = middleRow(*turning);
  const Shade middle = turningRow[turningRow.size() / 2];
  EXPECT_TRUE(middle == Shade::Red || middle == Shade::Blue) << "no page in the middle of the window";
  EXPECT_NE(turningRow.front(), middle) << "the page has not turned away from the window's edge";

  ASSERT_TRUE(process.waitForLine("E2E executed OK", kStepSeconds)) << process.transcript();
  ASSERT_TRUE(process.waitForLine("E2E settled", kStepSeconds)) << process.transcript();
  auto flipped = e2e::captureScreen();
  ASSERT_TRUE(flipped);
  keep(*flipped, "transition-flip-after.png");
  EXPECT_TRUE(all(middleRow(*flipped), Shade::Blue)) << "only the second page is left";
}

TEST(ProgramTransitions, WhatComesInTheSameTurnWaitsForThePictureAndThousandsAtOnceAllAnswer) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM,
                              runArguments("transitions-same-turn", data, {"--exit-after-seconds", "90"}));
  // The page says "green" once the last transition is over, and is done right after.
  ASSERT_TRUE(process.waitForLine("E2E DONE", 80)) << process.transcript();
  EXPECT_EQ(e2e::reports(process), (std::vector<std::string>{"held OK", "executed OK", "held OK", "cancelled OK",
                                                             "flood answered 2000 in order", "green", "DONE"}))
      << process.transcript();
  auto green = e2e::captureScreen();
  ASSERT_TRUE(green) << "no X display";
  keep(*green, "transition-same-turn-after.png");
  EXPECT_TRUE(all(middleRow(*green), Shade::Green)) << "a picture of the old page stayed over it";
}
