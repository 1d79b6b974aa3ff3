#include "app/delivery_timer.hpp"

#include "platform/headless/headless_notification_display.hpp"
#include "platform/notifications/user_notification_center.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/scoped_environment_testing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using twk::testing::ScopedEnvironment;

// The sum is a floating-point duration, which does not convert implicitly to a clock that counts
// in whole ticks; hence the explicit cast.
twk::SystemTime utc(int seconds, double fraction = 0) {
  return twk::SystemTime(std::chrono::duration_cast<twk::SystemTime::duration>(
      std::chrono::duration<double>(static_cast<double>(seconds) + fraction)));
}

// 2026-12-14 09:30:05 UTC
constexpr int kDate = 1797240605;

const DeliveryTimer kTimer{"tanwick-deliver-org.example.tea", "/usr/bin/tanwick", "/apps/tea time", "/data/tea"};

}  // namespace

TEST(DeliveryTimer, TheCommandRunsTheDeliveryOfTheApplicationAtTheNextWholeSecond) {
  ScopedEnvironment data("XDG_DATA_HOME", "/home/me/.local/share");
  const std::vector<std::string> expected{"systemd-run",
                                          "--user",
                                          "--unit=tanwick-deliver-org.example.tea",
                                          "--collect",
                                          "--property=KillMode=process",
                                          "--timer-property=AccuracySec=1s",
                                          "--on-calendar=2026-12-14 09:30:06 UTC",
                                          "--setenv=XDG_DATA_HOME=/home/me/.local/share",
                                          "--",
                                          "/usr/bin/tanwick",
                                          "deliver",
                                          "/apps/tea time",
                                          "--data-dir",
                                          "/data/tea"};
  // A date within a second is not due before the timer ends.
  EXPECT_EQ(deliveryTimerCommand("systemd-run", kTimer, utc(kDate, 0.25)), expected);
  // A date already on a whole second is not pushed on: kDate + 1 is 09:30:06, the same second that
  // kDate + 0.25 is rounded up to.
  EXPECT_EQ(deliveryTimerCommand("systemd-run", kTimer, utc(kDate + 1)), expected);

  auto withoutData = kTimer;
  withoutData.dataDirectory.reset();
  const auto command = deliveryTimerCommand("systemd-run", withoutData, utc(kDate));
  EXPECT_EQ(command.back(), "/apps/tea time");
  // Word 6 is the calendar date: the tool is word 0, and five fixed options stand between them.
  EXPECT_EQ(command[6], "--on-calendar=2026-12-14 09:30:05 UTC");
}

TEST(DeliveryTimer, FolderNamesReachTheServiceManagerAsWritten) {
  // The manager reads "$NAME" and "${NAME}" in a command as variables and "$$" as "$";
  // it expands no "%" specifiers in a command that systemd-run hands over.
  const struct {
    const char* folder;
    const char* word;
  } cases[] = {
      {"/apps/$HOME/tea", "/apps/$$HOME/tea"},
      {"/apps/${PATH}", "/apps/$${PATH}"},
      {"/apps/$$", "/apps/$$$$"},
      {"/apps/a$", "/apps/a$$"},
      {"/apps/100%h %n %%", "/apps/100%h %n %%"},
      {"/apps/plain", "/apps/plain"},
  };
  for (const auto& c : cases) {
    const DeliveryTimer timer{"tanwick-deliver-x", std::string(c.folder) + "/tanwick", c.folder,
                              std::string(c.folder) + "/data"};
    const auto command = deliveryTimerCommand("systemd-run", timer, utc(kDate));
    ASSERT_GE(command.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(command.end() - 6, command.end()),
              (std::vector<std::string>{"--", std::string(c.word) + "/tanwick", "deliver", c.word, "--data-dir",
                                        std::string(c.word) + "/data"}))
        << c.folder;
  }
}

namespace {

// A stand-in for systemctl and systemd-run that writes each command line it gets, a word
// a line, and ends with `status`.
std::string recorder(const twk::TemporaryDirectory& dir, int status) {
  // The status is part of the name, so two recorders in one folder do not overwrite each other.
  // Both append to the same "calls" file, which keeps the order of calls across the two tools.
  const auto script = dir.pathOf("record-" + std::to_string(status));
  std::ofstream(script) << "#!/bin/sh\nfor word in \"$@\"; do echo \"$word\"; done >> " << dir.pathOf("calls")
                        << "\necho . >> " << dir.pathOf("calls") << "\nexit " << status << "\n";
  // A file written through a stream has no execute permission, and the script is started as a
  // program.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// Splits the recorded words at the "." lines. A "." closes one call and opens the next, so after
// the last one an empty entry is left over, which is dropped at the end. For the same reason a
// missing or empty file gives no calls.
std::vector<std::vector<std::string>> calls(const twk::TemporaryDirectory& dir) {
  std::vector<std::vector<std::string>> found(1);
  std::ifstream in(dir.pathOf("calls"));
  for (std::string line; std::getline(in, line);) {
    if (line == ".")
      found.emplace_back();
    else
      found.back().push_back(line);
  }
  found.pop_back();
  return found;
}

}  // namespace

TEST(DeliveryTimer, ArmingReplacesTheApplicationsTimerAndTakesItAwayWhenNothingIsPending) {
  twk::TemporaryDirectory dir;
  ScopedEnvironment systemctl("TANWICK_SYSTEMCTL", recorder(dir, 5));  // nothing to stop is no failure
  ScopedEnvironment systemdRun("TANWICK_SYSTEMD_RUN", recorder(dir, 0));
  ScopedEnvironment data("XDG_DATA_HOME", "");
  twk::LogCapture log;
  armNextDelivery(kTimer, utc(kDate));
  // Without a date armNextDelivery returns after stop and reset-failed, so the expected list ends
  // with those two and no second arm.
  armNextDelivery(kTimer, std::nullopt);
  const std::vector<std::string> stop{"--user", "--quiet", "stop", "tanwick-deliver-org.example.tea.timer",
                                      "tanwick-deliver-org.example.tea.service"};
  const std::vector<std::string> reset{"--user", "--quiet", "reset-failed", "tanwick-deliver-org.example.tea.timer",
                                       "tanwick-deliver-org.example.tea.service"};
  // The script records its arguments but not its own name, so the tool's word is taken off.
  // Building the expectation here, in the same environment, gives both sides the same view of
  // XDG_DATA_HOME.
  auto arm = deliveryTimerCommand("ignored", kTimer, utc(kDate));
  arm.erase(arm.begin());
  EXPECT_EQ(calls(dir), (std::vector<std::vector<std::string>>{stop, reset, arm, stop, reset}));
  EXPECT_TRUE(log.lines().empty());
}

TEST(DeliveryTimer, AFailedRequestOrAMissingManagerIsLogged) {
  twk::TemporaryDirectory dir;
  {
    ScopedEnvironment systemctl("TANWICK_SYSTEMCTL", recorder(dir, 0));
    ScopedEnvironment systemdRun("TANWICK_SYSTEMD_RUN", recorder(dir, 1));
    twk::LogCapture log;
    armNextDelivery(kTimer, utc(kDate));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Notifications: the next delivery could not be armed (" +
                                                    dir.pathOf("record-1") + " ended with 1)"});
  }
  // The recorders had to go out of scope first: either tool variable being set counts as a
  // reachable manager, whatever the runtime folder holds.
  ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.pathOf("no-manager"));
  twk::LogCapture log;
  armNextDelivery(kTimer, utc(kDate));
  // Taking a timer away without a manager adds no message; the one expected line comes from the
  // call with a date.
  armNextDelivery(kTimer, std::nullopt);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Notifications: no user service manager is reachable; "
                                                  "notifications fire only while the application runs"});
}

TEST(DeliveryTimer, AnApplicationWhoseStoreStayedInMemoryLeavesTheArmedTimerAlone) {
  twk::TemporaryDirectory dir;
  ScopedEnvironment systemctl("TANWICK_SYSTEMCTL", recorder(dir, 0));
  ScopedEnvironment systemdRun("TANWICK_SYSTEMD_RUN", recorder(dir, 0));
  const struct {
    std::string store;
    size_t calls;
  } cases[] = {{dir.pathOf("notifications.db"), 2}, {":memory:", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store);
    std::filesystem::remove(dir.pathOf("calls"));
    twk::UserNotificationCenter center(std::make_unique<twk::NotificationStore>(c.store),
                                       std::make_shared<twk::HeadlessNotificationDisplay>());
    twk::LogCapture log;
    // Nothing pending: a store that outlasts the run takes the timer away (stop, reset).
    armDeliveryFor(center, kTimer);
    EXPECT_EQ(calls(dir).size(), c.calls);
    EXPECT_EQ(log.contains("Notifications: the store was not opened in this run; the delivery armed before is kept"),
              c.calls == 0);
  }
}
