#pragma once
// A deterministic run loop for tests: tasks run only when the test turns the loop,
// and time moves only when the test advances the virtual clock.
#include "platform/foundation/run_loop.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace twk {

class HeadlessRunLoop : public RunLoop {
 public:
  // The virtual wall clock starts at `startDate` (2026-01-01T00:00:00Z by default).
  HeadlessRunLoop();
  explicit HeadlessRunLoop(std::chrono::system_clock::time_point startDate);

  // Makes a fresh headless loop the main run loop (on the calling thread) and returns it.
  static std::shared_ptr<HeadlessRunLoop> install();

  void post(Task task) override;
  TimerId postDelayed(double seconds, Task task) override;
  void cancel(TimerId timer) override;
  bool isMainThread() const override;
  double now() const override;
  std::chrono::system_clock::time_point date() const override;

  // Runs posted tasks, and tasks they post, until none is left; fires no timer that
  // is not yet due. Returns how many tasks ran.
  size_t runUntilIdle();
  // Moves the virtual clock forward, firing due timers in time order and running
  // posted tasks after each.
  void advance(double seconds);
  // Waits (in real time, up to `timeoutSeconds`) until a task is posted from another
  // thread, then runs everything that is pending. For results that come from the
  // background pool. Returns false on timeout.
  bool waitForTask(double timeoutSeconds = 5.0);
  // Turns the loop until `done` holds, waiting for tasks posted from other threads.
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 5.0);

  size_t pendingTasks() const;
  size_t pendingTimers() const;

 private:
  bool runOne();

  std::thread::id mainThread_;
  std::chrono::system_clock::time_point startDate_;
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Task> tasks_;
  std::multimap<std::pair<double, TimerId>, Task> timers_;
  double now_ = 0;
  TimerId nextTimer_ = 1;
};

}  // namespace twk
