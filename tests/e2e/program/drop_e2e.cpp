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
const std::string kLinkDropped =
    R"(E2E zone: types ["text/plain","text/html","text/uri-list"], 0 files, link https://example.org/page)";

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

  e2e::ProgramProcess files(TANWICK_E2E_DRAG_SOURCE,
                            {(data / "desk/first.txt").string(), (data / "desk/second note.txt").string()});
  e2e::ProgramProcess link(TANWICK_E2E_DRAG_SOURCE, {"--link", "https://example.org/page"});
  ASSERT_TRUE(files.waitForLine("ready", kStartSeconds)) << files.transcript();
  ASSERT_TRUE(link.waitForLine("ready", kStartSeconds)) << link.transcript();
  auto filesWindow = e2e::X11Window::ofProcess(files.pid(), kStartSeconds);
  auto linkWindow = e2e::X11Window::ofProcess(link.pid(), kStartSeconds);
  ASSERT_TRUE(filesWindow && linkWindow) << "a drag source shows no window";
  // Side by side: the virtual display has no window manager to place them.
  constexpr int kWidth = 640, kHeight = 480;
  window->resize(kWidth, kHeight);
  filesWindow->move(kWidth + 20, 0);
  linkWindow->move(kWidth + 20, 250);

  // A window just moved may not take the first press as the start of a drag: drag again
  // until the source has made its drag.
  const auto drag = [&](e2e::ProgramProcess& source, e2e::X11Window& from, int number, int x, int y) {
    const std::string ended = "drag " + std::to_string(number) + " ended";
    for (int tries = 0; tries < 5; ++tries) {
      from.dragTo(100, 100, *window, x, y);
      if (source.waitForLine(ended, 2)) return true;
    }
    return false;
  };
  // The page's top left is its drop zone, its top right a file input, its bottom takes no drop.
  ASSERT_TRUE(drag(files, *filesWindow, 1, kWidth / 4, kHeight / 3)) << files.transcript();
  ASSERT_TRUE(program.waitForLine("E2E second note.txt second file text/plain 12", kDropSeconds))
      << program.transcript();
  // Files that come in and are let go where the page takes no drop are no part of the
  // next drag, a link's.
  ASSERT_TRUE(drag(files, *filesWindow, 2, kWidth / 2, kHeight * 7 / 8)) << files.transcript();
  ASSERT_TRUE(drag(link, *linkWindow, 1, kWidth / 4, kHeight / 3)) << link.transcript();
  ASSERT_TRUE(program.waitForLine(kLinkDropped, kDropSeconds)) << program.transcript();
  ASSERT_TRUE(drag(files, *filesWindow, 3, kWidth * 3 / 4, kHeight / 3)) << files.transcript();

  EXPECT_EQ(program.waitForExit(kStartSeconds), 0) << program.transcript();
  EXPECT_EQ(reports(program), (std::vector<std::string>{
                                  "ready", R"(zone: types ["text/uri-list","text/html","Files"], 2 files)",
                                  "first.txt first file text/plain 11", "second note.txt second file text/plain 12",
                                  kLinkDropped.substr(4), "file input: 2 files", "first.txt first file text/plain 11",
                                  "second note.txt second file text/plain 12", "DONE"}))
      << program.transcript();
}
