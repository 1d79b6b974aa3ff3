// End-to-end tests of the native dialogs and the date picker: the real program, the page
// calling them over the real bridge, answered from the dialog answer file or looked at on
// the screen.
#include "platform/foundation/scoped_environment_testing.hpp"
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/screenshot_pixels.hpp"
#include "tests/e2e/program/x11_screen.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using e2e::DataFolder;
using e2e::reports;
using e2e::runArguments;

using twk::testing::ScopedEnvironment;

namespace {

const std::vector<int> kPageGreen{0, 160, 0};
// The page's green under black at 40 %.
const std::vector<int> kDimmedGreen{0, 96, 0};

// Colours as drawn: blending may round a component either way.
bool near(const std::vector<int>& color, const std::vector<int>& expected) {
  for (size_t i = 0; i < color.size(); ++i)
    if (std::abs(color[i] - expected[i]) > 2) return false;
  return true;
}

// Where screenshots are kept for people to look at.
std::string keptScreenshot(const std::string& name) {
  fs::create_directories(TANWICK_E2E_SCREENSHOTS);
  return (fs::path(TANWICK_E2E_SCREENSHOTS) / name).string();
}

}  // namespace

TEST(NativeDialogs, TheAnswerFileDrivesQueuedDialogsAndTheDatePickerInOrder) {
  DataFolder data;
  fs::create_directories(data.path());
  const fs::path answers = data / "answers";
  std::ofstream(answers) << R"({"button": "Done", "date": "2027-03-01T09:30:00Z"})"
                            "\n"
                         << R"({"button": 0})"
                            "\n"
                         << R"({"button": "Later"})"
                            "\n"
                         << R"({"button": "Send", "text": "Ada"})"
                            "\n";
  ScopedEnvironment answerFile("TANWICK_DIALOG_ANSWERS", answers.string());
  // The date texts are the device's local time: 09:30 in Berlin in winter is 08:30 UTC.
  ScopedEnvironment zone("TZ", "Europe/Berlin");
  const auto process = e2e::runToTheEnd("native-dialogs", data);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "date 1803889800.000000",
                                   "alert 1",
                                   "confirm 2",
                                   R"(prompt {"buttonIndex":1,"input1":"Ada"})",
                                   "DONE",
                               }))
      << process->transcript();
  for (const auto* line :
       {R"(Scripted answer to the panel "DatePicker": {"button":"Done","date":"2027-03-01T09:30:00Z"})",
        R"(Scripted answer to the alert "Files" (Saved): Fine)",
        R"(Scripted answer to the alert "Choose" (Which one?): Later)",
        R"(Scripted answer to the alert "Hello" (Your name?): Send with the text "Ada")"}) {
    EXPECT_TRUE(process->hasLine(line)) << line << "\n" << process->transcript();
  }
}

TEST(NativeDialogs, ThousandsOfDialogsAskedAtOnceAreAllAnsweredInOrderAndAHugeMessageIsShownCut) {
  DataFolder data;
  fs::create_directories(data.path());
  const fs::path answers = data / "answers";
  std::ofstream(answers) << "";  // run out at once: each dialog's last button
  ScopedEnvironment answerFile("TANWICK_DIALOG_ANSWERS", answers.string());
  const auto process = e2e::runToTheEnd("dialogs-flood", data, {.seconds = 60});
  EXPECT_EQ(reports(*process), (std::vector<std::string>{"answered 2001 in order", "DONE"})) << process->transcript();
  // The message is shown as its first 4000 characters and an ellipsis.
  const std::string cut = "Scripted answer to the alert \"Flood\" (" + std::string(4000, 'x') + "\u2026): OK";
  EXPECT_TRUE(process->hasLine(cut)) << process->transcript().substr(0, 2000);
}

TEST(NativeDialogs, OfThirtyDialogsAskedAtOnceOnlyThreeAreBuiltAndShown) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM,
                              runArguments("dialogs-windows", data, {"--exit-after-seconds", "40"}));
  ASSERT_TRUE(process.waitForLine("E2E asked", 30)) << process.transcript();
  // The application's window and three dialogs over it; the others wait unbuilt.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  int windows = 0;
  while (std::chrono::steady_clock::now() < deadline &&
         (windows = e2e::X11Window::viewableWindowCount(process.pid())) < 4)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(windows, 4);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(e2e::X11Window::viewableWindowCount(process.pid()), 4) << "no more dialogs come while none is answered";
  EXPECT_FALSE(process.hasLine("E2E answered 1")) << "nothing answers before a button is pressed";
  process.sendSignal(SIGTERM);
  EXPECT_EQ(process.waitForExit(30), 0) << process.transcript();
}

TEST(NativeDialogs, TheDatePickerSlidesUpOverTheDimmedPage) {
  DataFolder data;
  fs::create_directories(data.path());
  const std::string screenshot = keptScreenshot("date-picker.png");
  fs::remove(screenshot);
  e2e::ProgramProcess process(
      TANWICK_E2E_PROGRAM,
      runArguments("date-picker-shot", data, {"--screenshot", screenshot, "--exit-after-seconds", "40"}));
  ASSERT_EQ(process.waitForExit(45), 0) << process.transcript();

  std::string error;
  auto shot = e2e::ScreenshotPixels::load(screenshot, error);
  ASSERT_TRUE(shot) << error;
  const int width = shot->width(), height = shot->height();
  auto colorAt = [&](int x, int y) { return shot->rgb(x, y); };
  // Above the panel (and below the status bar's strip at the top of the window) the page's
  // green shows through black at 40 %; the panel at the bottom is no part of the page.
  EXPECT_TRUE(near(colorAt(width / 2, 40), kDimmedGreen)) << colorAt(width / 2, 40)[1];
  int panelRows = 0;
  for (int y = height - 1; y > 0 && !near(colorAt(2, y), kDimmedGreen); --y) ++panelRows;
  EXPECT_EQ(panelRows, 260) << "the whole panel is up";
  EXPECT_EQ(colorAt(2, height - 2), (std::vector<int>{255, 255, 255})) << "the panel's white";
}

TEST(NativeDialogs, AConfirmDialogShowsItsButtonsOverTheApplicationWindow) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("confirm-shot", data, {"--exit-after-seconds", "40"}));
  ASSERT_TRUE(process.waitForLine("E2E asked", 30)) << process.transcript();
  // The page alone is all green; the dialog is a window of its own over it. Its top left
  // corner is where the display puts windows when no window manager places them.
  std::optional<e2e::ScreenImage> screen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  auto dialogShown = [&] {
    return screen && screen->at(screen->width / 2, screen->height / 2) == kPageGreen && screen->at(5, 5) != kPageGreen;
  };
  while (std::chrono::steady_clock::now() < deadline && !dialogShown()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    screen = e2e::captureScreen();
    ASSERT_TRUE(screen) << "no X display";
  }
  ASSERT_TRUE(dialogShown()) << process.transcript();
  // Give the dialog a moment to draw all of itself before it is kept.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  screen = e2e::captureScreen();
  EXPECT_TRUE(e2e::savePNG(*screen, keptScreenshot("confirm-dialog.png")));
  size_t notPage = 0;
  for (size_t i = 0; i + 2 < screen->rgb.size(); i += 3) {
    if (std::vector<int>{screen->rgb[i], screen->rgb[i + 1], screen->rgb[i + 2]} != kPageGreen) ++notPage;
  }
  EXPECT_GT(notPage, 100u * 40u) << "a dialog's worth of pixels is not the page";
  EXPECT_FALSE(process.hasLine("E2E pressed 1")) << "no answer until a button is pressed";
}

TEST(NativeDialogs, TheDatePickerPopoverPointsAtThePagePointAndClosingItReportsTheDate) {
  DataFolder data;
  ScopedEnvironment zone("TZ", "UTC");
  e2e::ProgramProcess process(TANWICK_E2E_ECHO_PROGRAM,
                              runArguments("date-picker-popover", data, {"--exit-after-seconds", "40"}));
  ASSERT_TRUE(process.waitForLine("E2E asked", 30)) << process.transcript();
  auto window = e2e::X11Window::ofProcess(process.pid(), 15);
  ASSERT_TRUE(window) << process.transcript();
  // The page alone is all green. The popover hangs below the point (200, 150) of the page,
  // with the wheel's 320 by 216 points in it; the window has no frame of its own and sits at
  // the top left of the display.
  auto notPageBelowThePoint = [](const e2e::ScreenImage& screen) {
    int notPage = 0;
    for (int y = 160; y < 160 + 216; y += 8)
      for (int x = 200 - 150; x < 200 + 150; x += 8) notPage += screen.at(x, y) != kPageGreen;
    return notPage;
  };
  std::optional<e2e::ScreenImage> screen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  auto shown = [&] { return screen && screen->at(600, 600) == kPageGreen && notPageBelowThePoint(*screen) > 700; };
  while (std::chrono::steady_clock::now() < deadline && !shown()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    screen = e2e::captureScreen();
    ASSERT_TRUE(screen) << "no X display";
  }
  ASSERT_TRUE(screen);
  EXPECT_TRUE(e2e::savePNG(*screen, keptScreenshot("date-picker-popover.png")));
  EXPECT_GT(notPageBelowThePoint(*screen), 700) << "most of the popover's area (37 by 28 samples)";
  EXPECT_EQ(screen->at(200, 100), kPageGreen) << "nothing above the point";
  EXPECT_EQ(screen->at(600, 600), kPageGreen) << "the page beside it";
  EXPECT_FALSE(process.hasLine("E2E date 1714559400.000000")) << "nothing reported before it closes";

  // A click on the page outside it closes it, and the page hears the date it shows.
  window->click(20, 120);
  EXPECT_TRUE(process.waitForLine("E2E date 1714559400.000000", 10)) << process.transcript();
  process.sendSignal(SIGTERM);
  EXPECT_EQ(process.waitForExit(30), 0) << process.transcript();
}
