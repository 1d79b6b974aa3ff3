// End-to-end tests of the real program with input far longer than any legitimate one:
// messages from the page, and texts of the bundle that reach the window system.
#include "tests/e2e/program/program_e2e_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using e2e::DataFolder;
using e2e::reports;

TEST(LongInput, AMessageOverTheLimitIsRefusedInThePageAndOneUnderItRunsInItsTurn) {
  DataFolder data;
  const auto process = e2e::runToTheEnd("long-messages", data, {TANWICK_E2E_ECHO_PROGRAM, 60});
  EXPECT_EQ(reports(*process), (std::vector<std::string>{"too long refused RangeError", "no way around",
                                                         "under the limit", "short, after it", "DONE"}))
      << process->transcript();
  // Refused in the page: nothing of it reached the program.
  EXPECT_TRUE(process->linesStartingWith("Refused a script message of ").empty()) << process->transcript();
}

TEST(LongInput, AFiftyMegabyteDisplayNameStillMakesAWindow) {
  DataFolder data;
  const fs::path copy = data / "bundle";
  fs::create_directories(copy);
  fs::copy(e2e::bundle("file-mode"), copy, fs::copy_options::recursive);
  std::ofstream(copy / "Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleDisplayName</key><string>"
      << std::string(50 << 20, 'N')
      << "</string><key>CFBundleIdentifier</key><string>org.tanwick.e2e</string></dict></plist>\n";
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, {"run", copy.string(), "--data-dir", data.path(),
                                                    "--exit-when-title", "e2e done", "--exit-after-seconds", "60"});
  EXPECT_EQ(process.waitForExit(65), 0) << process.transcript();
  const auto lines = reports(process);
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "DONE") != lines.end()) << process.transcript();
}

TEST(LongInput, ATextOverTheLimitOfOneMessageIsWrittenWhole) {
  DataFolder data;
  const auto process = e2e::runToTheEnd("long-text", data, {.seconds = 90});
  // The page's lines, in UTF-8: "é" two bytes, "€" three, the smiling face four.
  std::string expected;
  for (int i = 0; i < 480000; ++i)
    expected += std::to_string(i) + " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 " + std::string(100, 'x') + "\n";
  EXPECT_EQ(reports(*process),
            (std::vector<std::string>{"characters over 50 Mi", "wrote " + std::to_string(expected.size()), "DONE"}))
      << process->transcript();
  std::ifstream file(data / "Documents/long.txt", std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "the first byte that differs: "
                                   << std::mismatch(written.begin(), written.end(), expected.begin()).first -
                                          written.begin();
}
