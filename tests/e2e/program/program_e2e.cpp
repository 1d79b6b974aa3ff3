// End-to-end tests of the tanwick program: the real program on small test bundles, in a
// real window on the (virtual) display. Each page reports through the Console service,
// whose lines the program writes to standard error as "E2E ..."; the test reads them.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/screenshot_pixels.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using e2e::bundle;
using e2e::DataFolder;
using e2e::reports;
using e2e::runArguments;
using e2e::runToTheEnd;

namespace {

// Generous: the first start of WebKit's helper processes on a busy machine is slow.
constexpr double kStartSeconds = 30;
// The limit for a single step of a program that is already up: its window appearing, one event
// line, or its exit after a signal.
constexpr double kEventSeconds = 15;

}  // namespace

// The whole list is compared, so a missing, extra or reordered answer fails the test. The bytes 0,
// 127 and 255 cover both ends of the range and the largest value a signed byte could hold.
TEST(Program, AnswersOfEveryKindReachThePageThroughTheRealChannel) {
  DataFolder data;
  auto process = runToTheEnd("bridge", data, {TANWICK_E2E_ECHO_PROGRAM});
  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   R"(echo "text with \"quotes\" and é")",
                                   "echo 42.5",
                                   "echo true",
                                   R"(echo {"nested":[1,null,"two"]})",
                                   "echo bytes[0,127,255]",
                                   R"(failed with "it broke")",
                                   "repeat 1",
                                   "repeat 2",
                                   "repeat 3",
                                   R"(repeat "end")",
                                   R"(parts "first" bytes[9,8])",
                                   R"(burst "one" 2 bytes[3] {"four":4})",
                                   "DONE",
                               }))
      << process->transcript();
  // The unknown action shows up in the program's own log and not among the page's reports, so it
  // is looked for separately.
  EXPECT_TRUE(process->hasLine("ERROR: Method 'noSuchAction:' not defined in Plugin 'Echo'")) << process->transcript();
}

// The page reports its two long answers by their length, 5000, which keeps the expected lines
// short while a truncated text would still show.
TEST(Program, ABatchReturnedByTheCallbackStatementRunsItsCommands) {
  DataFolder data;
  auto process = runToTheEnd("batch", data);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   R"(answer first 1 "from a batch" 0)",
                                   R"(answer second 1 "from a batch" 0)",
                                   "answer big 1 text of 5000 0",
                                   "answer bigRead 1 text of 5000 0",
                                   "DONE",
                               }))
      << process->transcript();
}

TEST(Program, PagesLoadFromFileURLs) {
  DataFolder data;
  // fs::canonical resolves symbolic links and relative parts, and throws if the bundle does not
  // exist. The page's location must therefore be the real absolute path of its index.html.
  auto process = runToTheEnd("file-mode", data);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "location file://" + fs::canonical(bundle("file-mode")).string() + "/www/index.html",
                                   "assets none",
                                   "DONE",
                               }))
      << process->transcript();
}

TEST(Program, InFileModeNoLinkLeadsToALocalPageOutsideTheWebFolder) {
  DataFolder data;
  const fs::path www = fs::canonical(bundle("file-outside")) / "www";
  // A link of the web folder that leads out of it.
  fs::remove(www / "link-out.html");
  fs::create_symlink("../outside.html", www / "link-out.html");
  auto process = runToTheEnd("file-outside", data);
  fs::remove(www / "link-out.html");
  EXPECT_EQ(reports(*process),
            (std::vector<std::string>{"still at index.html", "still at index.html", "still at index.html", "DONE"}))
      << process->transcript();
  for (const std::string& refused :
       {"file://" + www.parent_path().string() + "/outside.html", "file://" + www.string() + "/link-out.html"}) {
    EXPECT_TRUE(
        process->hasLine("ERROR Internal navigation rejected - <allow-navigation> not set for url='" + refused + "'"))
        << refused << "\n"
        << process->transcript();
  }
}

TEST(Program, InFileModeFramesOfTheWebFolderReachThePluginsAsThePageDoes) {
  DataFolder data;
  auto process = runToTheEnd("file-frames", data);
  EXPECT_EQ(reports(*process),
            (std::vector<std::string>{"frame of depth 1 reached the plug-ins", "frame of depth 2 reached the plug-ins",
                                      "frames done", "DONE"}))
      << process->transcript();
}

// The fetch checks more than the page load does: a request the page makes to the scheme itself
// must come back with a status, a content type and a body.
TEST(Program, PagesLoadThroughTheApplicationSchemeWhenTheConfigurationNamesOne) {
  DataFolder data;
  auto process = runToTheEnd("scheme-mode", data);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "location tanwicktest://bundle.local/index.html",
                                   "assets tanwicktest://bundle.local",
                                   R"(fetched 200 application/json {"answer":42})",
                                   "DONE",
                               }))
      << process->transcript();
}

TEST(Program, AnOpenedURLReachesThePageAndNavigationsFollowTheAllowLists) {
  DataFolder data;
  // The process is started directly because "--open" has to be added to the usual arguments. The
  // page must then report exactly the URL given here, query included.
  e2e::ProgramProcess process(
      TANWICK_E2E_PROGRAM,
      e2e::toTheEndArguments("navigation", data, {.more = {"--open", "myapp://item/42?from=e2e"}}));
  EXPECT_EQ(process.waitForExit(45), 0) << process.transcript();
  // "stayed /page2.html" is the page's side of the refused navigation: it is still where the
  // allowed one brought it. The program's side is the log line checked below.
  EXPECT_EQ(reports(process), (std::vector<std::string>{
                                  "first tanwicktest://bundle.local/index.html",
                                  "opened myapp://item/42?from=e2e",
                                  "second /page2.html",
                                  "stayed /page2.html",
                                  "DONE",
                              }))
      << process.transcript();
  // The .invalid domain is reserved and resolves to no host, so the test depends on no outside
  // server.
  EXPECT_TRUE(process.hasLine(
      "ERROR Internal navigation rejected - <allow-navigation> not set for url='https://refused.example.invalid/away'"))
      << process.transcript();
}

// Both bundles go through the same steps, a click on a link and then a run to the end, and differ
// only in the reports expected of them.
TEST(Program, ALinkToANewWindowOpensOverThePageOrInItsPlace) {
  struct Case {
    std::string bundle;
    std::vector<std::string> reports;
  };
  // In the first case the popup opens, closes again and leaves its opener on /index.html. In the
  // second the new page takes over the window and finds no opener.
  const std::vector<Case> cases{
      // The popup's own call is answered in the popup.
      {"windows",
       {"ready", "clicked", "popup at /popup.html, shown true", "popup answered \"to the popup\"",
        "popup closed true, opener still at /index.html", "DONE"}},
      {"windows-in-place", {"ready", "clicked", "second at /second.html, opener null", "DONE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundle);
    // Declared inside the loop, so each case starts on a data folder of its own.
    DataFolder data;
    e2e::ProgramProcess process(TANWICK_E2E_ECHO_PROGRAM, e2e::toTheEndArguments(c.bundle, data));
    // The window is looked up and clicked only after the page says it is ready. A failed ASSERT
    // leaves the whole test, so the remaining case would not run.
    ASSERT_TRUE(process.waitForLine("E2E ready", kStartSeconds)) << process.transcript();
    auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
    ASSERT_TRUE(window) << "no window on the X display";
    // The user clicks the link that fills the page (again, should the first click come
    // before the page can take it).
    for (int attempt = 0; attempt < 5 && !process.waitForLine("E2E clicked", 2); ++attempt) {
      // Each round waits up to two seconds for the page's answer before it clicks. The first round
      // has nothing to hear yet and clicks; if that click is taken, the second round sees
      // "clicked" and the loop ends without clicking again. At most five clicks are made.
      window->click(40, 40);
    }
    EXPECT_EQ(process.waitForExit(45), 0) << process.transcript();
    EXPECT_EQ(reports(process), c.reports) << process.transcript();
  }
}

TEST(Program, ThePagesDialogsAreShownTitledWithTheAppsNameAndAnswered) {
  DataFolder data;
  // The program answers its dialogs from this file instead of showing them.
  const fs::path answers = data / "answers";
  // An output stream creates a file but not its folder, and the program that will use this folder
  // has not started yet.
  fs::create_directories(data.path());
  // One JSON object per line, used in the order the page opens its dialogs: alert, confirm,
  // prompt, prompt. A button is given by its label or by its index, and index 0 is logged as OK.
  // The last line pairs Cancel with a text to show that the text is dropped: the page gets null.
  std::ofstream(answers) << R"({"button": "OK"})"
                            "\n"
                            R"({"button": "Cancel"})"
                            "\n"
                         << R"({"button": 0, "text": "Ada"})"
                            "\n"
                            R"({"button": "Cancel", "text": "ignored"})"
                            "\n";
  // The program inherits the variable when it is started. It is unset after the run so that
  // programs started by later tests in this process do not read the same answers.
  setenv("TANWICK_DIALOG_ANSWERS", answers.c_str(), 1);
  auto process = runToTheEnd("dialogs", data);
  unsetenv("TANWICK_DIALOG_ANSWERS");
  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "alert undefined",
                                   "confirm false",
                                   R"(prompt "Ada")",
                                   "prompt cancelled null",
                                   "DONE",
                               }))
      << process->transcript();
  // The log shows the title and message of each dialog, which the page's reports cannot. The first
  // three dialogs are checked this way, and the cancelled prompt through its report alone.
  for (const auto* line : {R"(Scripted answer to the alert "Tanwick E2E" (Saved): OK)",
                           R"(Scripted answer to the alert "Tanwick E2E" (Delete it?): Cancel)",
                           R"(Scripted answer to the alert "Tanwick E2E" (Your name?): OK with the text "Ada")"}) {
    EXPECT_TRUE(process->hasLine(line)) << line << "\n" << process->transcript();
  }
}

// Each failure is followed from the program's log to the error page, which must repeat the logged
// line word for word.
TEST(Program, AFailedLoadShowsTheErrorPageWithTheReason) {
  struct Case {
    std::string bundle;
    std::string logged;  // what the program logs about the failure
  };
  // Both texts are used as prefixes. The first stops where the reason begins, so the test does not
  // depend on its wording; the second is a full message.
  const Case cases[] = {
      {"load-failure", "Failed to load webpage with error: "},
      {"missing-start", "ERROR: Start Page at 'www/no-such-start.html' was not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundle);
    DataFolder data;
    auto process = runToTheEnd(c.bundle, data);
    const auto logged = process->linesStartingWith(c.logged);
    // Asserted, not just expected, because logged[0] is read next. A second line would mean that
    // the failure was reported twice.
    ASSERT_EQ(logged.size(), 1u) << process->transcript();
    // The error page gets the logged message in its "error" parameter.
    EXPECT_TRUE(process->hasLine("E2E error page error.html " + logged[0])) << process->transcript();
  }
}

// Both runs use the same DataFolder, and only what the first run stored there can explain the
// second run's answers.
TEST(Program, StoredValuesSurviveARestartOfTheProgram) {
  DataFolder data;
  // On an empty folder the reads give defaults: 0 for numbers, false for the flag and null for the
  // text.
  auto first = runToTheEnd("storage", data);
  EXPECT_EQ(reports(*first), (std::vector<std::string>{
                                 "read runs 0",
                                 "read greeting null",
                                 "missing profile 2",
                                 "read ratio 0",
                                 "read flag false",
                                 "stored run 1",
                                 "DONE",
                             }))
      << first->transcript();

  // The counter shows which run wrote what: the first run read 0 and stored 1, this one reads 1
  // and stores 2. The profile is JSON text kept as a string, hence its escaped quotes.
  auto second = runToTheEnd("storage", data);
  EXPECT_EQ(reports(*second), (std::vector<std::string>{
                                  "read runs 1",
                                  R"(read greeting "hello from run 1")",
                                  R"(read profile "{\"name\":\"Ada\",\"run\":1}")",
                                  "read ratio 1.25",
                                  "read flag true",
                                  "stored run 2",
                                  "DONE",
                              }))
      << second->transcript();
}

// Started with runArguments and ended by a signal, since the test itself decides when this page
// has done enough.
TEST(Program, HidingAndShowingTheWindowPausesAndResumesThePage) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("lifecycle", data));
  ASSERT_TRUE(process.waitForLine("E2E event deviceready", kStartSeconds)) << process.transcript();
  auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
  ASSERT_TRUE(window) << "no window on the X display";

  // Each change to the window waits for its event before the next one is made, so hiding and
  // showing cannot overlap.
  window->unmap();
  ASSERT_TRUE(process.waitForLine("E2E event pause", kEventSeconds)) << process.transcript();
  window->map();
  ASSERT_TRUE(process.waitForLine("E2E event resume", kEventSeconds)) << process.transcript();
  // Going away resigns too (the page's bridge raises "pause" at once and "resign" on
  // its next turn); coming back resumes, then the window has the focus again.
  ASSERT_TRUE(process.waitForLine("E2E event active", kEventSeconds)) << process.transcript();
  // "active" comes last and has been waited for, so the lines can now be compared by position.
  // Both "pause" and "resign" must precede "resume", but their order between themselves is not
  // checked.
  EXPECT_LT(process.indexOf("E2E event resign"), process.indexOf("E2E event resume")) << process.transcript();
  EXPECT_LT(process.indexOf("E2E event pause"), process.indexOf("E2E event resume")) << process.transcript();
  EXPECT_LT(process.indexOf("E2E event resume"), process.indexOf("E2E event active")) << process.transcript();

  process.sendSignal(SIGTERM);
  // Status 0 means the program handled SIGTERM and left by itself; a process killed by the signal
  // would not exit with 0.
  EXPECT_EQ(process.waitForExit(kEventSeconds), 0) << process.transcript();
}

TEST(Program, AResizedWindowLaysThePageOutAgain) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("lifecycle", data));
  ASSERT_TRUE(process.waitForLine("E2E event deviceready", kStartSeconds)) << process.transcript();
  // The expected size is read from the display and not fixed here, so the test works on a virtual
  // screen of any size: 1280 by 720 gives "E2E size 1280x720".
  auto screen = e2e::X11Window::screenSize();
  ASSERT_TRUE(screen);
  // The window fills the screen, and so does the page, from the start (while the web
  // view still hid behind the launch view).
  const std::string screenSized = "E2E size " + std::to_string(screen->width) + "x" + std::to_string(screen->height);
  ASSERT_TRUE(process.waitForLine(screenSized, kEventSeconds)) << process.transcript();
  // The wait above accepts the line wherever it appears. This check makes it the first size
  // reported, so the page was not laid out at another size before. The wait also guarantees that
  // at(0) exists.
  EXPECT_EQ(process.linesStartingWith("E2E size ").at(0), screenSized) << process.transcript();

  auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
  ASSERT_TRUE(window);
  // Only the window is changed from outside; the page has to notice by itself and report its new
  // size.
  window->resize(640, 480);
  EXPECT_TRUE(process.waitForLine("E2E size 640x480", kEventSeconds)) << process.transcript();
  process.sendSignal(SIGTERM);
  EXPECT_EQ(process.waitForExit(kEventSeconds), 0);
}

// Three ways to end the program must have the same result: exit status 0 and an emptied temporary
// folder.
TEST(Program, ClosingTheWindowOrASignalEndsTheProgramAfterItsCleanup) {
  enum class Ending { CloseWindow, Interrupt, Terminate };
  for (const Ending ending : {Ending::CloseWindow, Ending::Interrupt, Ending::Terminate}) {
    // A failure is traced by number: 0 is closing the window, 1 the interrupt and 2 the
    // termination signal. The cast is needed because an enum class does not convert to int by
    // itself.
    SCOPED_TRACE(static_cast<int>(ending));
    DataFolder data;
    e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("lifecycle", data));
    ASSERT_TRUE(process.waitForLine("E2E event deviceready", kStartSeconds)) << process.transcript();
    // A file the application left in its temporary folder.
    std::ofstream(data / "tmp/left-over.txt") << "x";

    if (ending == Ending::CloseWindow) {
      auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
      ASSERT_TRUE(window);
      // This goes through the window, while the two signals in the other branch go straight to the
      // process.
      window->requestClose();
    } else {
      process.sendSignal(ending == Ending::Interrupt ? SIGINT : SIGTERM);
    }
    EXPECT_EQ(process.waitForExit(kEventSeconds), 0) << process.transcript();
    // Checked right after the exit, so the cleanup has to be finished before the program ends. The
    // folder is emptied but must itself remain.
    EXPECT_FALSE(fs::exists(data / "tmp/left-over.txt"));
    EXPECT_TRUE(fs::is_directory(data / "tmp"));
  }
}

TEST(Program, TheScreenshotShowsThePageOnceTheLaunchViewHasFaded) {
  DataFolder data;
  // The screenshot is written into this folder, so it is created before the program starts.
  fs::create_directories(data.path());
  const std::string screenshot = (data / "shot.png").string();
  // The program's own limit of 40 seconds comes before the 45 the test waits, so a run that hangs
  // can still end by itself.
  e2e::ProgramProcess process(
      TANWICK_E2E_PROGRAM,
      runArguments("screenshot", data, {"--screenshot", screenshot, "--exit-after-seconds", "40"}));
  // Asserted because everything below reads the file this run was to write.
  ASSERT_EQ(process.waitForExit(45), 0) << process.transcript();
  EXPECT_TRUE(process.hasLine("Screenshot saved to " + screenshot)) << process.transcript();

  std::string error;
  auto shot = e2e::ScreenshotPixels::load(screenshot, error);
  ASSERT_TRUE(shot) << error;
  const int width = shot->width(), height = shot->height();
  auto screen = e2e::X11Window::screenSize();
  ASSERT_TRUE(screen);
  // Equal sizes show that the picture covers the whole screen and is not scaled, which the pixel
  // positions below rely on.
  EXPECT_EQ(width, screen->width);
  EXPECT_EQ(height, screen->height);
  // The page's blue, not the launch view's red.
  for (const auto& [x, y] : {std::pair{width / 2, height / 2}, std::pair{5, 5}, std::pair{width - 5, height - 5}}) {
    // The centre and two opposite corners, five pixels in, are compared exactly. At 1280 by 720
    // these are (640, 360), (5, 5) and (1275, 715). A launch view that still covered the page or
    // was half faded would change the colour.
    EXPECT_EQ(shot->rgb(x, y), (std::vector<int>{0, 64, 192})) << x << "," << y;
  }
}

// The demo's panels call every service they show; a failure of one is an "ERROR" line.
TEST(Program, TheDemoBecomesReadyWithoutAnError) {
  DataFolder data;
  // The run ends when the page's title becomes "ready", with 40 seconds as the limit. The bundle
  // path is made a std::string first because two string literals cannot be joined with +.
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM,
                              {"run", std::string(TANWICK_E2E_BUNDLES) + "/demo", "--data-dir", data.path(),
                               "--exit-when-title", "ready", "--exit-after-seconds", "40"});
  EXPECT_EQ(process.waitForExit(45), 0) << process.transcript();
  // Comparing with an empty list instead of testing for emptiness makes a failure print the error
  // lines themselves.
  EXPECT_EQ(process.linesStartingWith("ERROR"), std::vector<std::string>{}) << process.transcript();
}
