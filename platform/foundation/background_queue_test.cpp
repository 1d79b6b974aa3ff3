#include "platform/foundation/background_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace twk {
namespace {

TEST(BackgroundQueue, EndingRunsTheTasksAlreadyHandedOver) {
  auto done = std::make_shared<std::atomic<int>>(0);
  {
    BackgroundQueue queue(2);
    for (int i = 0; i < 50; ++i) queue.async([done] { ++*done; });
  }
  EXPECT_EQ(*done, 50);
}

TEST(BackgroundQueue, EndingDoesNotWaitForATaskThatNeverFinishes) {
  // Stands for a task stuck in a system call (a pipe that is never opened at the other end).
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  std::promise<void> started;
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> finishedFuture = finished->get_future();
  auto queue = std::make_unique<BackgroundQueue>(1, std::chrono::milliseconds(0));
  queue->async([&started, released, finished] {
    started.set_value();
    released.wait();
    finished->set_value();
  });
  started.get_future().wait();
  queue->async([] { ADD_FAILURE() << "a task queued behind the stuck one ran after the end"; });
  // Returns although the task still runs; before, this waited for it for good.
  queue.reset();
  // The task's thread outlived the queue and ends cleanly once the task returns.
  release->set_value();
  finishedFuture.wait();
}

}  // namespace
}  // namespace twk
