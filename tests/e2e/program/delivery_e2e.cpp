// End-to-end test of notifications whose time comes while the application is closed: the
// application's end arms a user timer (recorded by stand-ins for systemctl and
// systemd-run), and `tanwick deliver`, run as that timer would, shows the due notification
// through the test's notification service, which clicks it; the application starts and
// its page reads the launch details and the badge number the shown notification set.
#include "tests/e2e/program/program_e2e_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using e2e::DataFolder;
using e2e::reports;
using e2e::runArguments;

namespace {

using Call = std::vector<std::string>;

// Writes a stand-in that records its command line, a word a line and "." after it.
std::string writeRecorder(const DataFolder& data) {
  const auto script = data / "record";
  std::ofstream(script) << "#!/bin/sh\nfor word in \"$@\"; do echo \"$word\"; done >> " << (data / "calls").string()
                        << "\necho . >> " << (data / "calls").string() << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script.string();
}

std::vector<Call> recordedCalls(const DataFolder& data) {
  std::vector<Call> calls(1);
  std::ifstream in(data / "calls");
  for (std::string line; std::getline(in, line);) {
    if (line == ".")
      calls.emplace_back();
    else
      calls.back().push_back(line);
  }
  calls.pop_back();
  return calls;
}

// The date of an "--on-calendar=YYYY-MM-DD HH:MM:SS UTC" word, in seconds since 1970.
std::time_t calendarDate(const Call& call) {
  for (const auto& word : call) {
    if (word.rfind("--on-calendar=", 0) != 0) continue;
    std::tm utc{};
    strptime(word.c_str() + 14, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return timegm(&utc);
  }
  ADD_FAILURE() << "no date in the timer request";
  return 0;
}

std::time_t now() { return std::time(nullptr); }

}  // namespace

TEST(ProgramDelivery, WhatIsDueWhileClosedIsShownAndAClickStartsTheApplicationWithItsLaunchDetails) {
  DataFolder data;
  std::filesystem::create_directories(data.path());
  std::ofstream(data / "answers.txt") << R"({"button": "Allow"})"
                                      << "\n";
  setenv("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").c_str(), 1);
  const std::string recorder = writeRecorder(data);
  setenv("TANWICK_SYSTEMCTL", recorder.c_str(), 1);
  setenv("TANWICK_SYSTEMD_RUN", recorder.c_str(), 1);
  struct Unset {
    ~Unset() {
      for (const char* name : {"TANWICK_DIALOG_ANSWERS", "TANWICK_SYSTEMCTL", "TANWICK_SYSTEMD_RUN"}) unsetenv(name);
    }
  } unset;
  const std::vector<std::string> desktopOptions{"--exit-when-title", "e2e done", "--exit-after-seconds", "40"};

  // The application schedules, and ends before anything is due.
  const std::time_t scheduledAround = now();
  {
    e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("notifications-deliver", data, desktopOptions));
    ASSERT_EQ(process.waitForExit(45), 0) << process.transcript();
    EXPECT_EQ(reports(process), (std::vector<std::string>{"permission true", "event add 5 queued 0",
                                                          "event add 6 queued 0", "scheduled", "DONE"}))
        << process.transcript();
  }
  auto calls = recordedCalls(data);
  ASSERT_EQ(calls.size(), 3u);
  const std::string program = std::filesystem::canonical(TANWICK_E2E_PROGRAM).string();
  const std::string bundle = std::filesystem::canonical(e2e::bundle("notifications-deliver")).string();
  const Call stop = calls[0];
  ASSERT_EQ(stop.size(), 5u);
  const std::string unit = stop[3].substr(0, stop[3].size() - 6);
  EXPECT_EQ(unit.rfind("tanwick-deliver-", 0), 0u) << unit;
  EXPECT_EQ(stop, (Call{"--user", "--quiet", "stop", unit + ".timer", unit + ".service"}));
  EXPECT_EQ(calls[1], (Call{"--user", "--quiet", "reset-failed", unit + ".timer", unit + ".service"}));
  const Call arm = calls[2];
  ASSERT_GE(arm.size(), 6u);
  EXPECT_EQ(Call(arm.begin(), arm.begin() + 2), (Call{"--user", "--unit=" + unit}));
  EXPECT_EQ(Call(arm.end() - 6, arm.end()), (Call{"--", program, "deliver", bundle, "--data-dir", data.path()}));
  const std::time_t due = calendarDate(arm);
  EXPECT_GE(due, scheduledAround + 4);
  EXPECT_LE(due, now() + 5);

  // The timer's run, under a desktop session with the test's notification service.
  while (now() <= due) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<std::string> arguments{"--",         TANWICK_E2E_NOTIFICATION_SERVER,
                                     "--record",   (data / "shown.jsonl").string(),
                                     "--answer",   "click",
                                     "--",         program,
                                     "deliver",    bundle,
                                     "--data-dir", data.path()};
  arguments.insert(arguments.end(), desktopOptions.begin(), desktopOptions.end());
  e2e::ProgramProcess delivery("/usr/bin/dbus-run-session", arguments);
  ASSERT_EQ(delivery.waitForExit(60), 0) << delivery.transcript();
  EXPECT_EQ(reports(delivery), (std::vector<std::string>{
                                   "launched by 5 click",
                                   "event clear 5 queued 1",
                                   "event click 5 queued 1",
                                   "ids [6]",
                                   "badge 8",
                                   "DONE",
                               }))
      << delivery.transcript();
  // One notification shown; docks hear the badge number it set when the application starts.
  std::vector<std::string> shown;
  std::ifstream record(data / "shown.jsonl");
  for (std::string line; std::getline(record, line);) shown.push_back(line);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find(R"("summary":"Tea")"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find(R"("count":8,)"), std::string::npos) << shown[1];
  EXPECT_NE(shown[1].find(R"("visible":true)"), std::string::npos) << shown[1];

  // The started application and then the delivery each arm the next one, an hour away.
  calls = recordedCalls(data);
  ASSERT_EQ(calls.size(), 9u);
  for (size_t last : {5u, 8u}) {
    EXPECT_EQ(calls[last - 2], stop);
    EXPECT_EQ(Call(calls[last].end() - 6, calls[last].end()), Call(arm.end() - 6, arm.end()));
    EXPECT_NEAR(static_cast<double>(calendarDate(calls[last])), static_cast<double>(scheduledAround + 3600), 60);
  }
}
