// End-to-end test of files dragged into the application's page from another program on
// the desktop, by a person's hand on the X server's test pointer.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using e2e::DataFolder;
using e2e::reports;

namespace {

constexpr double kStartSeconds = 30;
constexpr double kDropSeconds = 10;

}  // namespace

// Files dropped on an element that takes the drop over, which WebKitGTK alone gives none
// (a bare WebKitGTK view does the same: only a file input gets them), and on a file input.
TEST(ProgramDrop, FilesDraggedInFromAnotherProgramReachTheDropZoneAndTheFileInput) {
  DataFolder data;
  std::filesystem::create_directories(data / "desk");
  std::ofstream(data / "desk/first.txt") << "first file\n";
  std::ofstream(data / "desk/second note.txt") << "second file\n";
  e2e::ProgramProcess program(TANWICK_E2E_PROGRAM, e2e::toTheEndArguments("drop", data));
  ASSERT_TRUE(program.waitForLine("E2E ready", kStartSeconds)) << program.transcript();
  auto window = e2e::X11Window::ofProcess(program.pid(), kStartSeconds);
  ASSERT_TRUE(window) << "no window on the X display";

  e2e::ProgramProcess source(TANWICK_E2E_DRAG_SOURCE,
                             {(data / "desk/first.txt").string(), (data / "desk/second note.txt").string()});
  ASSERT_TRUE(source.waitForLine("ready", kStartSeconds)) << source.transcript();
  auto sourceWindow = e2e::X11Window::ofProcess(source.pid(), kStartSeconds);
  ASSERT_TRUE(sourceWindow) << "the drag source shows no window";
  // Side by side: the virtual display has no window manager to place them.
  constexpr int kWidth = 640, kHeight = 480;
  window->resize(kWidth, kHeight);
  sourceWindow->move(kWidth + 20, 0);

  // A window just moved may not take the first press as the start of a drag: drag again
  // until the source has made its drag.
  const auto drag = [&](int number, int x, int y) {
    const std::string ended = "drag " + std::to_string(number) + " ended";
    for (int tries = 0; tries < 5; ++tries) {
      sourceWindow->dragTo(100, 100, *window, x, y);
      if (source.waitForLine(ended, 2)) return true;
    }
    return false;
  };
  // The page's left half is its drop zone, its right half a file input.
  ASSERT_TRUE(drag(1, kWidth / 4, kHeight / 2)) << source.transcript();
  ASSERT_TRUE(program.waitForLine("E2E second note.txt second file text/plain 12", kDropSeconds))
      << program.transcript();
  ASSERT_TRUE(drag(2, kWidth * 3 / 4, kHeight / 2)) << source.transcript();

  EXPECT_EQ(program.waitForExit(kStartSeconds), 0) << program.transcript();
  EXPECT_EQ(reports(program),
            (std::vector<std::string>{"ready", R"(zone: types ["text/uri-list","text/html","Files"], 2 files)",
                                      "first.txt first file text/plain 11", "second note.txt second file text/plain 12",
                                      "file input: 2 files", "first.txt first file text/plain 11",
                                      "second note.txt second file text/plain 12", "DONE"}))
      << program.transcript() << source.transcript();
}
