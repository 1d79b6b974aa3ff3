#include "plugins/device/native_storage_action_queue.hpp"

#include <utility>
#include <vector>

NativeStorageActionQueue::NativeStorageActionQueue(StoreInUse storeInUse) : storeInUse_(std::move(storeInUse)) {}

void NativeStorageActionQueue::add(Task task, const Launcher& launch) { enqueue(std::move(task), launch); }

void NativeStorageActionQueue::add(Put put, const Launcher& launch) { enqueue(std::move(put), launch); }

void NativeStorageActionQueue::enqueue(Action action, const Launcher& launch) {
  {
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
    if (draining_) return;
    draining_ = true;
  }
  launch([self = shared_from_this()] { self->drain(); });
}

void NativeStorageActionQueue::drain() {
  for (;;) {
    Task task;
    std::vector<Put> puts;
    {
      std::lock_guard lock(mutex_);
      if (actions_.empty()) {
        draining_ = false;
        return;
      }
      if (auto* next = std::get_if<Task>(&actions_.front())) {
        task = std::move(*next);
        actions_.pop_front();
      } else {
        while (!actions_.empty() && std::holds_alternative<Put>(actions_.front())) {
          puts.push_back(std::move(std::get<Put>(actions_.front())));
          actions_.pop_front();
        }
      }
    }
    if (task) {
      task();
    } else {
      commit(std::move(puts));
    }
  }
}

void NativeStorageActionQueue::commit(std::vector<Put> puts) {
  std::vector<std::pair<std::string, Json>> values;
  values.reserve(puts.size());
  for (auto& put : puts) values.emplace_back(std::move(put.key), std::move(put.value));
  const auto results = storeInUse_()->setObjects(values);
  for (size_t i = 0; i < puts.size(); ++i) puts[i].answer(results[i]);
}
