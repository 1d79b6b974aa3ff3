// The page half of the bridge is the application's: a page that brings its own, knowing
// only the wire contract, gets every value exactly as the callback and event statements
// give it; tanwick.js, which declares that it takes bytes as ArrayBuffers, gets those.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kStartSeconds = 30;
constexpr double kEventSeconds = 15;

}  // namespace

TEST(PageHalf, APageHalfOfItsOwnSeesTheStatementsValuesAndTanwickJsTheBytes) {
  e2e::DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_ECHO_PROGRAM, e2e::toTheEndArguments("page-half", data, {.seconds = 60}));
  ASSERT_TRUE(process.waitForLine("E2E waiting for events", kStartSeconds)) << process.transcript();
  // Going to the background and back raises the document events through nativeEvalAndFetch.
  auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
  ASSERT_TRUE(window) << "no window on the X display";
  window->unmap();
  ASSERT_TRUE(process.waitForLine(R"(E2E event String "pause" Null null Boolean true)", kEventSeconds))
      << process.transcript();
  // The command of the batch text the first event's nativeEvalAndFetch returned has run.
  ASSERT_TRUE(process.waitForLine(
      R"(E2E callback String "fetched" Number 1 String "from nativeEvalAndFetch" Number 0 Number 0)", kEventSeconds))
      << process.transcript();
  window->map();
  EXPECT_EQ(process.waitForExit(70), 0) << process.transcript();
  // Each value as "<type tag> <JSON>"; the callback's five arguments are the identifier,
  // the status, the message, the keep flag as 1 or 0, and 0.
  EXPECT_EQ(
      e2e::reports(process),
      (std::vector<std::string>{
          // The page half of its own.
          R"(callback String "read" Number 1 Object {"TWKType":"ArrayBuffer","data":"AH///lR3aw=="} Number 0 Number 0)",
          R"(callback String "empty" Number 1 Object {"TWKType":"ArrayBuffer","data":""} Number 0 Number 0)",
          R"(callback String "parts" Number 1 Object {"TWKType":"MultiPart","messages":["first",{"TWKType":"ArrayBuffer","data":"CQg="}]} Number 0 Number 0)",
          R"(callback String "repeat" Number 1 Number 1 Number 1 Number 0)",
          R"(callback String "repeat" Number 1 Number 2 Number 1 Number 0)",
          R"(callback String "repeat" Number 1 String "end" Number 0 Number 0)",
          R"(callback String "fail" Number 9 String "it broke" Number 0 Number 0)",
          // The commands of the batch text the last callback returned.
          R"(callback String "batched" Number 1 String "from the batch" Number 0 Number 0)",
          R"(callback String "batchedBytes" Number 1 Object {"TWKType":"ArrayBuffer","data":"AQID"} Number 0 Number 0)",
          "waiting for events",
          R"(event String "resign")",
          R"(event String "pause" Null null Boolean true)",
          // The command of the batch text the first event's nativeEvalAndFetch returned.
          R"(callback String "fetched" Number 1 String "from nativeEvalAndFetch" Number 0 Number 0)",
          R"(event String "resume")",
          R"(event String "active")",
          // tanwick.js, which gets the bytes as they are.
          "ok bytes[0,127,255,254,84,119,107]",
          "ok bytes[]",
          R"(ok "first" bytes[9,8])",
          "repeat 1",
          "repeat 2",
          R"(repeat "end")",
          R"(error "it broke")",
          "handed over ArrayBuffer ArrayBuffer Object Number Number String String",
          "DONE",
      }))
      << process.transcript();
}
