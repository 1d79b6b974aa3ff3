// End-to-end tests of local notifications in the tanwick program: the page schedules over
// the real bridge, the program's centre fires on time while it runs, and what is still
// pending when the program ends fires in its next run on the same data folder; the
// badge's number answers back and its configuration is kept across runs.
#include "tests/e2e/program/program_e2e_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using e2e::DataFolder;
using e2e::reports;
using e2e::runArguments;

namespace {

std::vector<std::string> runNotificationPage(const DataFolder& data) {
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, runArguments("notifications", data,
                                                                {"--exit-when-title", "e2e done", "--exit-after-seconds", "40"}));
  EXPECT_EQ(process.waitForExit(45), 0) << process.transcript();
  return reports(process);
}

}  // namespace

TEST(ProgramNotifications, FireWhileRunningAndWhatIsPendingFiresInTheNextRunBesideTheBadge) {
  DataFolder data;
  EXPECT_EQ(runNotificationPage(data), (std::vector<std::string>{
                                           "event add 1 Tea queued 0",
                                           "event add 2 Later queued 0",
                                           "scheduled, permitted false",
                                           "event trigger 1 Tea queued 0",
                                           "triggered [1]",
                                           "badge set 3",
                                           "badge get 3",
                                           "badge clear 0",
                                           "DONE",
                                       }));
  EXPECT_EQ(runNotificationPage(data), (std::vector<std::string>{
                                           "pending [2]",
                                           R"(badge config {"autoClear":true})",
                                           "event trigger 2 Later queued 0",
                                           "DONE",
                                       }));
}
