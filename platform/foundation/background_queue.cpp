/*
 * Runs tasks on a fixed set of threads, starting them in the order they were queued. `async`
 * queues under the mutex and wakes one worker; each worker loops in `work`, running tasks with the
 * mutex released. Whoever waits for the pool listens on `idle`, which workers signal when nothing
 * is queued or running and again when they leave.
 */
#include "platform/foundation/background_queue.hpp"

#include <algorithm>
#include <cstdio>

namespace twk {

BackgroundQueue& BackgroundQueue::shared() {
  // hardware_concurrency may return 0 when the number is unknown; the pool has at least four
  // workers either way.
  static BackgroundQueue queue(std::max(4u, std::thread::hardware_concurrency()));
  return queue;
}

BackgroundQueue::BackgroundQueue(unsigned workers, std::chrono::milliseconds endWait) : endWait_(endWait) {
  state_->workersLeft = workers;
  // The thread holds its own reference to the state and never touches the pool object, so a
  // detached worker can still lock the mutex after the pool is gone.
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([state = state_] { work(state); });
}

BackgroundQueue::~BackgroundQueue() {
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  state_->wake.notify_all();
  const bool finished = state_->idle.wait_for(lock, endWait_, [this] { return state_->workersLeft == 0; });
  std::deque<Task> dropped;
  if (!finished) {
    // Tasks not started yet are dropped; the ones running keep their threads. Written
    // straight to standard error: at the program's exit the log's own state may be gone.
    dropped.swap(state_->tasks);
    std::fprintf(stderr, "BackgroundQueue: %u tasks still running after %lld ms; not waiting for them\n",
                 state_->running, static_cast<long long>(endWait_.count()));
  }
  // Dropped tasks are destroyed without the mutex, because destroying what they captured may run
  // code that needs it.
  lock.unlock();
  dropped.clear();
  for (auto& worker : workers_) {
    if (finished) {
      worker.join();
    } else {
      worker.detach();
    }
  }
}

void BackgroundQueue::async(Task task) {
  {
    std::lock_guard lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
  }
  state_->wake.notify_one();
}

void BackgroundQueue::waitUntilIdle() {
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [this] { return state_->tasks.empty() && state_->running == 0; });
}

void BackgroundQueue::work(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
    // `stopping` alone does not end the loop: tasks still queued are run first.
    if (state->tasks.empty()) break;  // stopping, nothing left
    Task task = std::move(state->tasks.front());
    state->tasks.pop_front();
    ++state->running;
    lock.unlock();
    task();
    // Captured objects are released before `running` goes down, so waitUntilIdle does not return
    // while a finished task still holds them.
    task = nullptr;
    lock.lock();
    --state->running;
    if (state->tasks.empty() && state->running == 0) state->idle.notify_all();
  }
  --state->workersLeft;
  state->idle.notify_all();
}

}  // namespace twk
