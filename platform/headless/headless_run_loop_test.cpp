/*
 * Checks task order, timers on the virtual clock and the hand-over of tasks from a background
 * thread. Each test builds its own loop without installing it, so no loop state passes between
 * tests.
 */
#include "platform/headless/headless_run_loop.hpp"

#include "platform/foundation/background_queue.hpp"

#include <gtest/gtest.h>

using twk::HeadlessRunLoop;

TEST(HeadlessRunLoop, TasksRunOnlyWhenTurnedAndInOrder) {
  HeadlessRunLoop loop;
  std::vector<int> order;
  loop.post([&] {
    order.push_back(1);
    // Queued behind the second task but run within the same runUntilIdle() call, hence the count
    // of 3.
    loop.post([&] { order.push_back(3); });
  });
  loop.post([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(loop.runUntilIdle(), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(HeadlessRunLoop, TimersFireOnTheVirtualClock) {
  HeadlessRunLoop loop;
  std::vector<std::pair<int, double>> fired;
  loop.postDelayed(0.5, [&] { fired.emplace_back(2, loop.now()); });
  // Set after the 0.5 timer but due earlier, which shows that due time decides the order.
  loop.postDelayed(0.2, [&] { fired.emplace_back(1, loop.now()); });
  auto cancelled = loop.postDelayed(0.3, [&] { fired.emplace_back(99, loop.now()); });
  loop.cancel(cancelled);
  loop.advance(0.1);
  EXPECT_TRUE(fired.empty());
  // Read at virtual time 0.1, so the date later differs by 1000 ms while now() gives 1.1.
  const auto start = loop.date();
  loop.advance(1.0);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0], std::make_pair(1, 0.2));
  EXPECT_EQ(fired[1], std::make_pair(2, 0.5));
  EXPECT_DOUBLE_EQ(loop.now(), 1.1);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(loop.date() - start).count(), 1000);
}

TEST(HeadlessRunLoop, TasksPostedFromOtherThreadsRunOnTheMainThread) {
  HeadlessRunLoop loop;
  bool onMain = false, done = false;
  twk::BackgroundQueue::shared().async([&] {
    EXPECT_FALSE(loop.isMainThread());
    loop.post([&] {
      onMain = loop.isMainThread();
      done = true;
    });
  });
  // Waits for the background post and runs that task on this thread.
  EXPECT_TRUE(loop.runUntil([&] { return done; }));
  EXPECT_TRUE(onMain);
}
