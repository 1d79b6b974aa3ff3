/*
 * Runs real shell commands to check word passing, exit codes and start failures.
 */
#include "platform/foundation/child_process.hpp"

#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

// Each word reaches the program whole: no shell splits or expands it.
TEST(ChildProcess, WordsArriveWholeAndTheExitStatusComesBack) {
  // The second "sh" becomes $0, so the word under test is $1 and $# is 1.
  EXPECT_EQ(twk::runProcess({"sh", "-c", R"(test "$1" = 'a b $HOME;' && test $# = 1)", "sh", "a b $HOME;"}), 0);
  EXPECT_EQ(twk::runProcess({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(twk::runProcess({"sh", "-c", "kill -9 $$"}), std::nullopt);
}

TEST(ChildProcess, AProgramThatCannotBeStartedIsLogged) {
  twk::LogCapture log;
  EXPECT_EQ(twk::runProcess({"/nonexistent/tanwick-helper", "x"}), std::nullopt);
  // An empty vector returns before the spawn, so it adds no log line.
  EXPECT_EQ(twk::runProcess({}), std::nullopt);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"/nonexistent/tanwick-helper could not be started: No such file or directory"});
}
