#pragma once
// Runs the storage actions one after another in the order the page sent them, off
// the main thread: each starts only when the one before it has answered, so two
// writes of one key land in the order they were issued.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class NativeStorageActionQueue : public std::enable_shared_from_this<NativeStorageActionQueue> {
 public:
  using Task = std::function<void()>;
  // Hands a function to background work (the command delegate's `runInBackground`).
  using Launcher = std::function<void(Task)>;

  // Queues `task` behind the earlier ones; when none is running, `launch` starts a
  // worker that runs the queue empty.
  void add(Task task, const Launcher& launch);

 private:
  void drain();

  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool draining_ = false;
};
