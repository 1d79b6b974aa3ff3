#pragma once
// The process-wide pool of worker threads that slow work moves to.
//
// Ending the pool waits a bounded time (`kExitWait` for the shared pool, whose end
// comes with the program's exit) for the tasks already handed over. A task that is
// still running then, stuck in a system call that never returns for instance, is
// left behind on its thread instead of holding the program open for good: the
// threads keep what they share with the pool alive, and the process's exit ends them.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace twk {

class BackgroundQueue {
 public:
  using Task = std::function<void()>;

  // How long the program's exit waits for the shared pool's unfinished tasks.
  static constexpr std::chrono::seconds kExitWait{5};

  static BackgroundQueue& shared();

  explicit BackgroundQueue(unsigned workers, std::chrono::milliseconds endWait = kExitWait);
  ~BackgroundQueue();
  BackgroundQueue(const BackgroundQueue&) = delete;
  BackgroundQueue& operator=(const BackgroundQueue&) = delete;

  // Runs `task` on a worker thread; returns at once.
  void async(Task task);
  // Blocks until every task handed over so far has finished (tests, benchmarks).
  void waitUntilIdle();

 private:
  // What the workers share with the pool; it outlives a pool that stops waiting for them.
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Task> tasks;
    unsigned running = 0;
    unsigned workersLeft = 0;
    bool stopping = false;
  };

  static void work(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::chrono::milliseconds endWait_;
  std::vector<std::thread> workers_;
};

}  // namespace twk
