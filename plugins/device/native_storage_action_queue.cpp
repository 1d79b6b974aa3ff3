/*
 * Only one drain runs at a time, so tasks run singly in the order they were added.
 */
#include "plugins/device/native_storage_action_queue.hpp"

void NativeStorageActionQueue::add(Task task, const Launcher& launch) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (draining_) return;
    draining_ = true;
  }
  launch([self = shared_from_this()] { self->drain(); });
}

void NativeStorageActionQueue::drain() {
  for (;;) {
    Task task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) {
        // Done under the lock that saw the queue empty, so no task is stranded.
        draining_ = false;
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}
