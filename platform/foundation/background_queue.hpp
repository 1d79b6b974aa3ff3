#pragma once
// The process-wide pool of worker threads that slow work moves to.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace twk {

class BackgroundQueue {
 public:
  using Task = std::function<void()>;

  static BackgroundQueue& shared();

  explicit BackgroundQueue(unsigned workers);
  ~BackgroundQueue();
  BackgroundQueue(const BackgroundQueue&) = delete;
  BackgroundQueue& operator=(const BackgroundQueue&) = delete;

  // Runs `task` on a worker thread; returns at once.
  void async(Task task);
  // Blocks until every task handed over so far has finished (tests, shutdown).
  void waitUntilIdle();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Task> tasks_;
  unsigned running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace twk
