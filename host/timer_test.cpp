/*
 * Exercises the stopwatches on a headless run loop whose clock moves only by advance(), so whole
 * log lines can be compared exactly. The timers live in one process-wide instance, so the fixture
 * clears them before and after each test.
 */
#include "host/timer.hpp"

#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

class TimerTest : public testing::Test {
 protected:
  void SetUp() override { TWKTimer::clearAll(); }
  void TearDown() override { TWKTimer::clearAll(); }

  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  twk::LogCapture log;
};

TEST_F(TimerTest, StopWritesOneLineWithTheElapsedMilliseconds) {
  TWKTimer::start("TotalPluginStartup");
  loop->advance(0.25);
  EXPECT_TRUE(log.lines().empty());
  TWKTimer::stop("TotalPluginStartup");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"[TWKTimer][TotalPluginStartup] 250.000000ms"}));
  // Forgotten once stopped.
  log.clear();
  TWKTimer::stop("TotalPluginStartup");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Timer called 'TotalPluginStartup' does not exist."}));
}

TEST_F(TimerTest, NamesIgnoreCaseAndKeepTheStartingCase) {
  TWKTimer::start("Device");
  loop->advance(0.001);
  TWKTimer::start("DEVICE");  // already running: keeps the first start
  // The second start was refused, so the time runs from the first: 1 ms + 2 ms = 3 ms. Had it
  // replaced the first, the line would show 2 ms.
  loop->advance(0.002);
  TWKTimer::stop("device");
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"Timer called 'DEVICE' already exists.", "[TWKTimer][Device] 3.000000ms"}));
}

TEST_F(TimerTest, ClearAllForgetsWithoutLogging) {
  TWKTimer::start("a");
  TWKTimer::start("b");
  // Clearing erases the entries without stopping them, so no elapsed line appears.
  TWKTimer::clearAll();
  EXPECT_TRUE(log.lines().empty());
  TWKTimer::stop("a");
  TWKTimer::stop("never");
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"Timer called 'a' does not exist.", "Timer called 'never' does not exist."}));
}
