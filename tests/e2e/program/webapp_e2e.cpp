// End-to-end tests of what a web application takes for granted in a browser, in the
// real program: web storage of its own that outlives a restart, the types of its files,
// modules, workers and WebAssembly under the application scheme, its console and errors
// on the program's standard error, media of its bundle, visible load failures, and no
// reach into the user's files through the device-file path.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using e2e::DataFolder;
using e2e::reports;
using e2e::runArguments;
using e2e::runToTheEnd;

namespace {

constexpr double kStartSeconds = 30;
constexpr double kEventSeconds = 15;

// Lines that hold every one of `pieces`.
std::vector<std::string> linesWith(const e2e::ProgramProcess& process, const std::vector<std::string>& pieces) {
  std::vector<std::string> found;
  for (const auto& line : process.lines()) {
    if (std::all_of(pieces.begin(), pieces.end(),
                    [&](const auto& piece) { return line.find(piece) != std::string::npos; }))
      found.push_back(line);
  }
  return found;
}

// Media made with GStreamer at test time, into the assembled bundle's www/media (one file
// a container), listed in www/media/list.js for the page's playMedia.
void makeBundleMedia(const std::string& bundleName) {
  const fs::path media = fs::path(e2e::bundle(bundleName)) / "www/media";
  fs::create_directories(media);
  struct Made {
    std::string file;
    std::string pipeline;
  };
  const Made made[] = {
      {"tone.ogg", "audiotestsrc num-buffers=20 ! audioconvert ! vorbisenc ! oggmux"},
      {"tone.mp3", "audiotestsrc num-buffers=20 ! audioconvert ! lamemp3enc ! id3v2mux"},
      {"clip.webm", "videotestsrc num-buffers=10 ! video/x-raw,width=64,height=48,framerate=10/1 ! vp8enc ! webmmux"},
      {"clip.mp4", "videotestsrc num-buffers=10 ! video/x-raw,width=64,height=48,framerate=10/1 ! x264enc ! mp4mux"},
  };
  std::string list = "window.bundleMedia = [";
  for (const auto& m : made) {
    const std::string command =
        "gst-launch-1.0 -q " + m.pipeline + " ! filesink location='" + (media / m.file).string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    list += "'media/" + m.file + "',";
  }
  std::ofstream(media / "list.js") << list << "];\n";
}

const std::vector<std::string> kMediaPlays{"media media/tone.ogg plays", "media media/tone.mp3 plays",
                                           "media media/clip.webm plays", "media media/clip.mp4 plays"};

}  // namespace

TEST(ProgramWebApp, AnApplicationSchemePageHasWhatABrowserGivesIt) {
  makeBundleMedia("webapp");
  DataFolder data;
  auto process = runToTheEnd("webapp", data);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "origin app://localhost secure true",
                                   "storage null null null",
                                   "type lib/util.mjs 200 text/javascript",
                                   "type data/answer.json 200 application/json",
                                   "type add.wasm 200 application/wasm",
                                   "type data/tiny.ts 200 video/mp2t",
                                   "type data/font.otf 200 font/otf",
                                   "type data/app.js.map 200 application/json",
                                   "type data/manifest.webmanifest 200 application/manifest+json",
                                   "type lib/common.cjs 200 text/javascript",
                                   R"(head 200 application/json body "")",
                                   "wasm add(2,3) 5",
                                   "module 42",
                                   "module worker 8",
                                   "device file outside the application 403",
                                   kMediaPlays[0],
                                   kMediaPlays[1],
                                   kMediaPlays[2],
                                   kMediaPlays[3],
                                   "DONE",
                               }))
      << process->transcript();
  EXPECT_EQ(linesWith(*process, {"Refused app://localhost/_app_file_/etc/hostname"}).size(), 1u)
      << process->transcript();

  // The page's console and its uncaught error, with the file and line they come from.
  EXPECT_EQ(linesWith(*process, {"CONSOLE", "console line from the page"}).size(), 1u) << process->transcript();
  EXPECT_EQ(linesWith(*process, {"CONSOLE", "app://localhost/webapp.js:65", "thrown by the application"}).size(), 1u)
      << process->transcript();
}

TEST(ProgramWebApp, WebStorageBelongsToTheApplicationsDataFolderAndSurvivesARestart) {
  DataFolder first, other;
  runToTheEnd("webapp", first);
  // Its web storage is in its data folder, and goes when the folder goes.
  EXPECT_TRUE(fs::is_directory(first / "Library/WebKit")) << first.path();
  EXPECT_TRUE(fs::is_regular_file(first / "Library/WebKit/cookies.sqlite")) << first.path();

  auto again = runToTheEnd("webapp", first);
  // WebKit keeps no cookies for a custom scheme: localStorage and IndexedDB only.
  EXPECT_EQ(linesWith(*again, {"E2E storage "}), std::vector<std::string>{"E2E storage A A null"})
      << again->transcript();

  // Another application, with the same origin, sees nothing of it.
  auto otherApp = runToTheEnd("webapp-other", other);
  EXPECT_EQ(reports(*otherApp), (std::vector<std::string>{"storage null null null", "DONE"})) << otherApp->transcript();
}

TEST(ProgramWebApp, AFileModePageKeepsItsStoragePlaysTheBundlesMediaAndShowsItsErrors) {
  makeBundleMedia("webapp-file");
  DataFolder data;
  auto first = runToTheEnd("webapp-file", data);
  EXPECT_EQ(reports(*first), (std::vector<std::string>{
                                 "origin file:// secure true",
                                 "storage null null null",
                                 "fetch refused TypeError",
                                 kMediaPlays[0],
                                 kMediaPlays[1],
                                 kMediaPlays[2],
                                 kMediaPlays[3],
                                 "DONE",
                             }))
      << first->transcript();
  // The application's own error, not "Script error.", with its file and line.
  EXPECT_EQ(linesWith(*first, {"CONSOLE", "/www/file-mode.js:27", "thrown by the application in file mode"}).size(), 1u)
      << first->transcript();

  auto second = runToTheEnd("webapp-file", data);
  EXPECT_EQ(linesWith(*second, {"E2E storage "}), std::vector<std::string>{"E2E storage A A A"})
      << second->transcript();
}

TEST(ProgramWebApp, LoadFailuresAreLoggedAndShown) {
  {
    // A missing page of the application scheme is a failed load, as a missing file is.
    DataFolder data;
    auto process = runToTheEnd("scheme-missing-page", data);
    const auto logged = process->linesStartingWith("Failed to load webpage with error: ");
    ASSERT_EQ(logged.size(), 1u) << process->transcript();
    EXPECT_NE(logged[0].find("app://localhost/missing-page.html"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("404"), std::string::npos) << logged[0];
    EXPECT_TRUE(process->hasLine("E2E error page error.html " + logged[0])) << process->transcript();
  }
  {
    // Without an error page the message is shown in place of the start page.
    DataFolder data;
    e2e::ProgramProcess process(TANWICK_E2E_PROGRAM,
                                runArguments("missing-start-message", data, {"--exit-after-seconds", "10"}));
    // Nothing ends it but the time given (which ends the program with a failure status).
    EXPECT_TRUE(process.waitForExit(kStartSeconds)) << process.transcript();
    EXPECT_TRUE(process.hasLine("ERROR: Start Page at 'www/no-such-start.html' was not found."))
        << process.transcript();
    EXPECT_EQ(linesWith(process, {"navigation rejected"}), std::vector<std::string>{}) << process.transcript();
  }
}

TEST(ProgramWebApp, APageWithoutTheBridgeIsLeftAloneByLifeCycleEvents) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("no-bridge", data));
  // The page reports on its console only; its lines come with WebKit's prefix.
  auto ready = [&](const std::string& text) {
    for (int i = 0; i < 100 && linesWith(process, {"CONSOLE", text}).empty(); ++i) {
      process.waitForLine("(a line no program writes, to read for a while)", 0.3);
    }
    return !linesWith(process, {"CONSOLE", text}).empty();
  };
  ASSERT_TRUE(ready("no-bridge page ready")) << process.transcript();
  auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
  ASSERT_TRUE(window) << "no window on the X display";
  window->unmap();
  ASSERT_TRUE(ready("no-bridge page hidden")) << process.transcript();
  window->map();
  ASSERT_TRUE(ready("no-bridge page visible")) << process.transcript();
  process.sendSignal(SIGTERM);
  EXPECT_EQ(process.waitForExit(kEventSeconds), 0) << process.transcript();
  EXPECT_EQ(linesWith(process, {"Can't find variable"}), std::vector<std::string>{}) << process.transcript();
}
