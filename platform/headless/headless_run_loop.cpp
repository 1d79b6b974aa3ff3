/*
 * Runs queued tasks and timers on a clock that moves only by hand. One mutex guards the queue, the
 * timers and the clock, so other threads can post, and it is released before a task runs so that
 * the task can itself post, cancel or read the time. runOne() is the single step, runUntilIdle()
 * repeats it, and the advancing and waiting methods build on that.
 */
#include "platform/headless/headless_run_loop.hpp"

namespace twk {

namespace {
// 2026-01-01T00:00:00Z
constexpr std::chrono::seconds kDefaultStart{1767225600};
}  // namespace

HeadlessRunLoop::HeadlessRunLoop() : HeadlessRunLoop(std::chrono::system_clock::time_point(kDefaultStart)) {}

HeadlessRunLoop::HeadlessRunLoop(std::chrono::system_clock::time_point startDate)
    : mainThread_(std::this_thread::get_id()), startDate_(startDate) {}

std::shared_ptr<HeadlessRunLoop> HeadlessRunLoop::install() {
  auto loop = std::make_shared<HeadlessRunLoop>();
  setMainRunLoop(loop);
  return loop;
}

void HeadlessRunLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_all();
}

RunLoop::TimerId HeadlessRunLoop::postDelayed(double seconds, Task task) {
  std::lock_guard lock(mutex_);
  const TimerId id = nextTimer_++;
  // The key pairs the due time with the id, so timers due at the same moment fire in the order
  // they were set. A negative delay counts as zero.
  timers_.emplace(std::make_pair(now_ + std::max(0.0, seconds), id), std::move(task));
  return id;
}

void HeadlessRunLoop::cancel(TimerId timer) {
  std::lock_guard lock(mutex_);
  // The map is sorted by due time, so finding an id takes a scan. An id that has fired or is
  // unknown changes nothing.
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->first.second == timer) {
      timers_.erase(it);
      return;
    }
  }
}

bool HeadlessRunLoop::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

double HeadlessRunLoop::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

std::chrono::system_clock::time_point HeadlessRunLoop::date() const {
  std::lock_guard lock(mutex_);
  return startDate_ +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(now_));
}

bool HeadlessRunLoop::runOne() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    // Posted tasks go first; a due timer waits until the queue is empty.
    if (!tasks_.empty()) {
      task = std::move(tasks_.front());
      tasks_.pop_front();
    } else if (!timers_.empty() && timers_.begin()->first.first <= now_) {
      task = std::move(timers_.begin()->second);
      timers_.erase(timers_.begin());
    } else {
      return false;
    }
  }
  task();
  return true;
}

size_t HeadlessRunLoop::runUntilIdle() {
  size_t ran = 0;
  while (runOne()) ++ran;
  return ran;
}

void HeadlessRunLoop::advance(double seconds) {
  double target;
  {
    std::lock_guard lock(mutex_);
    target = now_ + seconds;
  }
  // Work already pending runs at the old time, before the clock moves.
  runUntilIdle();
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (timers_.empty() || timers_.begin()->first.first > target) {
        now_ = target;
        break;
      }
      // The clock stops at each due time in turn. From 0 with timers at 0.2 and 0.5, advancing by
      // 1 runs them at 0.2 and 0.5 and ends at 1. Timers set by those tasks also fire if due by
      // the target.
      now_ = std::max(now_, timers_.begin()->first.first);
    }
    runUntilIdle();
  }
  runUntilIdle();
}

bool HeadlessRunLoop::waitForTask(double timeoutSeconds) {
  {
    std::unique_lock lock(mutex_);
    // A task queued before the wait satisfies it at once. Timers do not end it.
    if (!posted_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] { return !tasks_.empty(); }))
      return false;
  }
  runUntilIdle();
  return true;
}

bool HeadlessRunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  // The limit is in real time, since the virtual clock stands still here, and all waits below
  // share this one deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  runUntilIdle();
  while (!done()) {
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    waitForTask(left);
  }
  return true;
}

size_t HeadlessRunLoop::pendingTasks() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

size_t HeadlessRunLoop::pendingTimers() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

}  // namespace twk
