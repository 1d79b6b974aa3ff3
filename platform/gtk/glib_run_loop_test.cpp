#include "platform/gtk/glib_run_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class GLibRunLoopTest : public testing::Test {
 protected:
  std::shared_ptr<twk::GLibRunLoop> loop = twk::GLibRunLoop::install();
};

TEST_F(GLibRunLoopTest, PostedTasksRunLaterInPostingOrder) {
  std::vector<int> ran;
  loop->post([&] { ran.push_back(1); });
  loop->post([&] {
    ran.push_back(2);
    // Posted while 3 is already waiting, so it goes behind it and runs last.
    loop->post([&] { ran.push_back(4); });
  });
  loop->post([&] { ran.push_back(3); });
  EXPECT_TRUE(ran.empty()) << "posting never runs the task at once";
  ASSERT_TRUE(loop->runUntil([&] { return ran.size() == 4; }, 5));
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(GLibRunLoopTest, TasksPostedFromAnotherThreadRunOnTheMainThread) {
  std::atomic<bool> onMain{false};
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    EXPECT_FALSE(loop->isMainThread());
    loop->post([&] {
      onMain = loop->isMainThread();
      ran = true;
    });
  });
  // The worker is gone before the loop turns, so only the main thread is left to run the task.
  worker.join();
  ASSERT_TRUE(loop->runUntil([&] { return ran.load(); }, 5));
  EXPECT_TRUE(onMain);
}

TEST_F(GLibRunLoopTest, TimersFireInDueOrderAndCancelledOnesNever) {
  std::vector<int> fired;
  loop->postDelayed(0.03, [&] { fired.push_back(30); });
  auto cancelled = loop->postDelayed(0.01, [&] { fired.push_back(-1); });
  loop->postDelayed(0.0, [&] { fired.push_back(0); });
  loop->cancel(cancelled);
  loop->cancel(cancelled);  // twice: ignored
  const double start = loop->now();
  ASSERT_TRUE(loop->runUntil([&] { return fired.size() == 2; }, 5));
  EXPECT_EQ(fired, (std::vector<int>{0, 30}));
  // The start is read after the timers were set, so slightly less than the full 30 milliseconds
  // may be measured.
  EXPECT_GE(loop->now() - start, 0.029);
}

TEST_F(GLibRunLoopTest, DelaysBeyondWhatGLibCountsWaitInsteadOfWrappingRound) {
  // 2^32 ms and a thousand years: each once wrapped round to a delay of moments.
  bool fired = false;
  for (const double seconds : {4294967.296, 1000.0 * 365 * 24 * 3600, 1e300})
    loop->postDelayed(seconds, [&] { fired = true; });
  loop->postDelayed(0.05, [] {});
  EXPECT_FALSE(loop->runUntil([&] { return fired; }, 0.1));
}

TEST_F(GLibRunLoopTest, RunUntilGivesUpAfterItsTimeout) {
  EXPECT_FALSE(loop->runUntil([] { return false; }, 0.02));
}

}  // namespace
