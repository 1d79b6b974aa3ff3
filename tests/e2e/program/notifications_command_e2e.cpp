// tanwick notifications lists what a page scheduled; tanwick deliver --now shows all of it
// at once to the tests' notification service, logs what it shows and waits for, and stops
// waiting for a banner the desktop closes on expiry.
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/tools_e2e_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(NotificationsCommand, ListsWhatThePageScheduledAndDeliverNowShowsItAll) {
  e2e::DataFolder data;
  std::filesystem::create_directories(data.path());
  std::ofstream(data / "answers.txt") << R"({"button": "Allow"})"
                                      << "\n";
  setenv("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").c_str(), 1);
  // No timer is armed for real.
  setenv("TANWICK_SYSTEMCTL", "/bin/true", 1);
  setenv("TANWICK_SYSTEMD_RUN", "/bin/true", 1);
  struct Unset {
    ~Unset() {
      for (const char* name : {"TANWICK_DIALOG_ANSWERS", "TANWICK_SYSTEMCTL", "TANWICK_SYSTEMD_RUN"}) unsetenv(name);
    }
  } unset;
  const std::string bundle = e2e::bundle("notifications-deliver");
  e2e::runToTheEnd("notifications-deliver", data);

  auto listed = e2e::runCommand({"notifications", bundle, "--data-dir", data.path()});
  EXPECT_EQ(listed.status, 0) << listed.transcript;
  ASSERT_EQ(listed.lines.size(), 4u) << listed.transcript;
  EXPECT_EQ(listed.lines[0], "Pending (2):");
  EXPECT_EQ(listed.lines[1].rfind("  5  \"Tea\"  next ", 0), 0u) << listed.transcript;
  EXPECT_EQ(listed.lines[2].rfind("  6  \"Supper\"  next ", 0), 0u) << listed.transcript;
  EXPECT_TRUE(holds(listed.lines[2], " (in 59 min)")) << listed.transcript;
  EXPECT_EQ(listed.lines[3], "Delivered (0):");

  e2e::ProgramProcess delivery(
      "/usr/bin/dbus-run-session",
      {"--", TANWICK_E2E_NOTIFICATION_SERVER, "--record", (data / "shown.jsonl").string(), "--answer", "expire",
       "--answer", "dismiss", "--", TANWICK_E2E_PROGRAM, "deliver", bundle, "--data-dir", data.path(), "--now"});
  ASSERT_EQ(delivery.waitForExit(60), 0) << delivery.transcript();
  for (const char* line : {"Notifications: --now: 2 pending notifications are due now",
                           "Notifications: showing 5 \"Tea\"", "Notifications: showing 6 \"Supper\"",
                           "Notifications: waiting for the answers to 2 shown notifications (at most 30 minutes)",
                           "Notifications: the desktop closed 5 unanswered; the delivery waits no longer for it",
                           "Notifications: 6 was dismissed"})
    EXPECT_TRUE(delivery.hasLine(line)) << line << "\n" << delivery.transcript();
  std::string shown;
  std::ifstream record(data / "shown.jsonl");
  for (std::string line; std::getline(record, line);) shown += line + "\n";
  EXPECT_TRUE(holds(shown, R"("summary":"Tea")")) << shown;
  EXPECT_TRUE(holds(shown, R"("summary":"Supper")")) << shown;

  // The expired one stays delivered; the dismissed one has left both lists.
  listed = e2e::runCommand({"notifications", bundle, "--data-dir", data.path()});
  ASSERT_EQ(listed.lines.size(), 3u) << listed.transcript;
  EXPECT_EQ(listed.lines[0], "Pending (0):");
  EXPECT_EQ(listed.lines[1], "Delivered (1):");
  EXPECT_EQ(listed.lines[2].rfind("  5  \"Tea\"  shown ", 0), 0u) << listed.transcript;
}
