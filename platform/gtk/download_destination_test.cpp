#include "platform/gtk/download_destination.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(DownloadDestination, SuggestedNamesBecomePlainFileNames) {
  const std::string longStem(300, 'a');
  const std::string accents = std::string(253, 'b') + "\xc3\xa9\xc3\xa9";  // 257 bytes, ends in two "é"
  const struct {
    std::string suggested;
    std::string expected;
  } cases[] = {
      {"report.csv", "report.csv"},
      {"my drawing.excalidraw", "my drawing.excalidraw"},
      {"../../.bashrc", "_.._.bashrc"},
      {"/etc/passwd", "_etc_passwd"},
      {"..\\windows\\evil.exe", "_windows_evil.exe"},
      {".hidden", "hidden"},
      {"...", "download"},
      {"  . spaced .txt  ", "spaced .txt"},
      {"line\nbreak\t.txt", "linebreak.txt"},
      {std::string("nul\0byte", 8), "nulbyte"},
      {"bell\x07\x7f.txt", "bell.txt"},
      {"", "download"},
      {"\x01\x02", "download"},
      {longStem + ".json", std::string(250, 'a') + ".json"},
      {accents, std::string(253, 'b') + "\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(twk::sanitizedDownloadName(c.suggested), c.expected) << c.suggested;
}

TEST(DownloadDestination, ANameTakenGetsTheFirstFreeNumber) {
  std::set<std::string> taken{"/d/report.csv", "/d/report (1).csv", "/d/archive", "/d/.profile"};
  const auto exists = [&taken](const std::string& path) { return taken.count(path) > 0; };
  EXPECT_EQ(twk::uniqueDownloadPath("/d", "new.txt", exists), "/d/new.txt");
  EXPECT_EQ(twk::uniqueDownloadPath("/d", "report.csv", exists), "/d/report (2).csv");
  EXPECT_EQ(twk::uniqueDownloadPath("/d", "archive", exists), "/d/archive (1)");
  EXPECT_EQ(twk::uniqueDownloadPath("/d/", "archive", exists), "/d/archive (1)");
}
