// End-to-end tests of what a web application expects of the window it runs in, as a
// browser's: the keyboard at once, without a click first; a start at the scheme's root;
// downloads saved in the download folder while the page stays; a page that asks to be
// kept asked about, when it is left and when its window is closed; a screenshot of a page
// that never stops moving, and why a file-mode page's modules did not run; what WebKitGTK
// gives a page under the application scheme where browsers give more.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/screenshot_pixels.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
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

TEST(ProgramBrowser, TheKeyboardComesBackToThePageWhenADialogCloses) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, e2e::toTheEndArguments("focus-dialog", data));
  auto window = e2e::X11Window::ofProcess(process.pid(), kStartSeconds);
  ASSERT_TRUE(window) << "no window on the X display";
  // The alert's window is the one with the keyboard once it is on screen; Escape closes it.
  bool closed = false;
  for (int tries = 0; tries < 20 && !closed; ++tries) {
    e2e::X11Window::typeKeys({"Escape"});
    closed = process.waitForLine("E2E dialog closed", 1);
  }
  ASSERT_TRUE(closed) << process.transcript();
  std::vector<std::string> letters;
  for (const char c : std::string("tanwick")) letters.emplace_back(1, c);
  e2e::X11Window::typeKeys(letters);
  EXPECT_EQ(process.waitForExit(kStartSeconds), 0) << process.transcript();
  EXPECT_EQ(reports(process), (std::vector<std::string>{"dialog closed", "typed tanwick", "DONE"}))
      << process.transcript();
}

namespace {

std::vector<std::string> keysOf(const std::string& text) {
  std::vector<std::string> keys;
  for (const char c : text) keys.emplace_back(1, c);
  return keys;
}

}  // namespace

TEST(ProgramBrowser, TheKeyboardComesBackToThePageWhenAServicesQuestionOrPanelCloses) {
  DataFolder data;
  std::vector<std::string> arguments{"TZ=UTC", TANWICK_E2E_PROGRAM};
  for (auto& argument : e2e::toTheEndArguments("focus-native", data)) arguments.push_back(argument);
  e2e::ProgramProcess process("/usr/bin/env", arguments);
  ASSERT_TRUE(process.waitForLine("E2E asked", kStartSeconds)) << process.transcript();
  auto window = e2e::X11Window::ofProcess(process.pid(), kStartSeconds);
  ASSERT_TRUE(window) << "no window on the X display";

  // The dialogs service's question: its window takes the keyboard once it is on screen
  // (the page hears that it lost it); Escape closes it, which presses its last button.
  bool answered = false;
  for (int tries = 0; tries < 20 && !answered; ++tries) {
    e2e::X11Window::typeKeys({"Escape"});
    answered = process.waitForLine("E2E question answered 2", 1);
  }
  ASSERT_TRUE(answered) << process.transcript();
  e2e::X11Window::typeKeys(keysOf("one"));
  ASSERT_TRUE(process.waitForLine("E2E typed one", kStartSeconds)) << process.transcript();

  // The date picker's panel at the bottom of the window: a click into its day field gives
  // that field the keyboard, and the digits typed there make the 15th; its Done button
  // closes the panel.
  ASSERT_TRUE(process.waitForLine("E2E date picker shown", kStartSeconds)) << process.transcript();
  // The panel slides up for a fraction of a second; the clicks go where it then stays.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto size = window->size();
  window->click(size.width / 2 - 138, size.height - 115);
  e2e::X11Window::typeKeys({"End", "BackSpace", "BackSpace", "1", "5"});
  window->click(size.width - 59, size.height - 238);
  ASSERT_TRUE(process.waitForLine("E2E date picked 2027-03-15T09:30:00.000Z", kStartSeconds)) << process.transcript();
  // The page has the keyboard back as the panel starts to slide away.
  e2e::X11Window::typeKeys(keysOf("two"));

  EXPECT_EQ(process.waitForExit(kStartSeconds), 0) << process.transcript();
  EXPECT_EQ(reports(process), (std::vector<std::string>{
                                  "asked", "page lost the keyboard", "question answered 2", "typed one",
                                  "date picker shown", "date picked 2027-03-15T09:30:00.000Z", "typed onetwo", "DONE"}))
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

// Runs `bundleName` to its end with a home folder in `data` whose desktop names
// home/Saved its download folder, as xdg-user-dirs writes it; answers that folder.
std::filesystem::path runWithDownloadFolder(const std::string& bundleName, const DataFolder& data,
                                            std::unique_ptr<e2e::ProgramProcess>& process) {
  const auto home = data / "home";
  std::filesystem::create_directories(home / "config");
  std::ofstream(home / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Saved\"\n";
  std::vector<std::string> arguments{"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                     TANWICK_E2E_PROGRAM};
  for (auto& argument : e2e::toTheEndArguments(bundleName, data)) arguments.push_back(argument);
  process = std::make_unique<e2e::ProgramProcess>("/usr/bin/env", arguments);
  EXPECT_EQ(process->waitForExit(kStartSeconds), 0) << process->transcript();
  return home / "Saved";
}

TEST(ProgramBrowser, ABlobDownloadIsSavedWithItsNameInTheDownloadFolderAndThePageStays) {
  DataFolder data;
  std::unique_ptr<e2e::ProgramProcess> process;
  const auto saved = runWithDownloadFolder("download", data, process);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{"still at app://localhost/index.html", "DONE"}))
      << process->transcript();
  EXPECT_TRUE(process->hasLine("Saved the download " + (saved / "report.csv").string())) << process->transcript();
  EXPECT_TRUE(process->hasLine("Saved the download " + (saved / "report (1).csv").string())) << process->transcript();
  EXPECT_EQ(contentsOf(saved / "report.csv"), "first,1\n");
  EXPECT_EQ(contentsOf(saved / "report (1).csv"), "second,2\n");
  EXPECT_FALSE(std::filesystem::exists(data / "home/report.csv"));
}

TEST(ProgramBrowser, InFileModeALinkThatDownloadsABundleFileSavesItAndThePageStays) {
  DataFolder data;
  std::unique_ptr<e2e::ProgramProcess> process;
  const auto saved = runWithDownloadFolder("download-file", data, process);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{"still at index.html", "DONE"})) << process->transcript();
  EXPECT_TRUE(process->hasLine("Saved the download " + (saved / "my notes.txt").string())) << process->transcript();
  EXPECT_EQ(contentsOf(saved / "my notes.txt"), "notes of the bundle\n");
}

TEST(ProgramBrowser, APageThatAsksToBeKeptIsAskedAboutWhenLeftAndWhenItsWindowCloses) {
  DataFolder data;
  std::filesystem::create_directories(data.path());
  std::ofstream(data / "answers.txt") << R"({"button": "Stay"})"
                                         "\n"
                                      << R"({"button": "Stay"})"
                                         "\n"
                                      << R"({"button": "Leave"})"
                                         "\n"
                                      << R"({"button": "Leave"})"
                                         "\n";
  e2e::ProgramProcess process("/usr/bin/env",
                              {"TANWICK_DIALOG_ANSWERS=" + (data / "answers.txt").string(), TANWICK_E2E_PROGRAM, "run",
                               e2e::bundle("leave"), "--data-dir", data.path(), "--exit-after-seconds", "60"});
  const auto answered = [](const char* button) {
    return std::string(R"(Scripted answer to the alert "Tanwick E2E" )"
                       R"((Leave this page? Changes you made may not be saved.): )") +
           button;
  };
  ASSERT_TRUE(process.waitForLine("E2E guarded", kStartSeconds)) << process.transcript();
  auto window = e2e::X11Window::ofProcess(process.pid(), kStartSeconds);
  ASSERT_TRUE(window) << "no window on the X display";
  // The launch view covers the page for a moment after it is ready: click until the page hears it.
  bool heard = false;
  for (int tries = 0; tries < 20 && !heard; ++tries) {
    window->click(200, 200);
    heard = process.waitForLine("E2E clicked", 1);
  }
  ASSERT_TRUE(heard) << process.transcript();

  // Closing the window: "Stay" keeps it.
  window->requestClose();
  ASSERT_TRUE(process.waitForLine(answered("Stay"), kStartSeconds)) << process.transcript();
  EXPECT_FALSE(process.waitForExit(2)) << process.transcript();
  // Leaving the page: "Stay" keeps it, "Leave" goes on to the next page.
  window->click(200, 200);
  ASSERT_TRUE(process.waitForLine("E2E stayed", kStartSeconds)) << process.transcript();
  window->click(200, 200);
  ASSERT_TRUE(process.waitForLine("E2E left", kStartSeconds)) << process.transcript();
  // Closing the window: "Leave" closes it.
  window->click(200, 200);
  ASSERT_TRUE(process.waitForLine("E2E clicked next", kStartSeconds)) << process.transcript();
  window->requestClose();
  EXPECT_EQ(process.waitForExit(kStartSeconds), 0) << process.transcript();
  EXPECT_EQ(process.linesStartingWith("Scripted answer"),
            (std::vector<std::string>{answered("Stay"), answered("Stay"), answered("Leave"), answered("Leave")}))
      << process.transcript();
  EXPECT_EQ(reports(process), (std::vector<std::string>{"guarded", "clicked", "stayed", "left", "clicked next"}))
      << process.transcript();
}

TEST(ProgramBrowser, APageThatNeverStopsMovingHasItsScreenshot) {
  DataFolder data;
  std::filesystem::create_directories(data.path());
  const std::string screenshot = (data / "shot.png").string();
  e2e::ProgramProcess process(
      TANWICK_E2E_PROGRAM,
      e2e::runArguments("screenshot-animated", data, {"--screenshot", screenshot, "--exit-after-seconds", "40"}));
  ASSERT_EQ(process.waitForExit(45), 0) << process.transcript();
  EXPECT_TRUE(process.hasLine("Screenshot saved to " + screenshot)) << process.transcript();
  std::string error;
  auto shot = e2e::ScreenshotPixels::load(screenshot, error);
  ASSERT_TRUE(shot) << error;
  // The page's blue around the spinner, and the spinner's yellow at its middle, which
  // every turn of it covers.
  EXPECT_EQ(shot->rgb(shot->width() / 2, shot->height() / 2), (std::vector<int>{0, 64, 192}));
  EXPECT_EQ(shot->rgb(140, 140), (std::vector<int>{255, 255, 0}));
}

TEST(ProgramBrowser, AFileModePageWhoseModulesDoNotRunSaysWhy) {
  DataFolder data;
  auto process = e2e::runToTheEnd("file-modules", data);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{"module ran false", "DONE"})) << process->transcript();
  const std::string page = "file://" + e2e::bundle("file-modules") + "/www/index.html";
  EXPECT_TRUE(process->hasLine("The page " + page +
                               " has module scripts, which do not run from file: URLs; name an application scheme "
                               "(<preference name=\"scheme\" value=\"app\"/>) for them to run"))
      << process->transcript();
}

// The rows of the README's table of WebKitGTK's gaps, as this WebKitGTK has them: when one
// changes, so does the table.
TEST(ProgramBrowser, WebKitGTKsGapsUnderTheApplicationSchemeAreAsTheReadmeSays) {
  const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  ASSERT_TRUE(std::filesystem::exists(font)) << "scripts/install-deps.sh installs fonts-dejavu-core";
  std::filesystem::copy_file(font, std::filesystem::path(e2e::bundle("webkit-gaps")) / "www/font.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  DataFolder data;
  auto process = e2e::runToTheEnd("webkit-gaps", data);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "service worker refused TypeError",
                                   "cache works",
                                   "isolation false undefined",
                                   "share undefined",
                                   "bitmap main 255,0,0,255 worker 0,0,0,0",
                                   "fontface loaded, drawn in it true",
                                   "DONE",
                               }))
      << process->transcript();
}
