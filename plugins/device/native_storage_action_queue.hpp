#pragma once
// Runs the storage actions one after another in the order the page sent them, off
// the main thread: each starts only when the one before it has answered, so two
// writes of one key land in the order they were issued.
//
// Puts that wait next to each other (those the page sent in one turn, or while an
// earlier commit was on its way to disk) share one transaction: one wait on the disk
// for all of them, each answered once that commit has returned.
#include "platform/foundation/user_defaults.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

class NativeStorageActionQueue : public std::enable_shared_from_this<NativeStorageActionQueue> {
 public:
  using Task = std::function<void()>;
  // Hands a function to background work (the command delegate's `runInBackground`).
  using Launcher = std::function<void(Task)>;
  // The store the puts go to when they are committed.
  using StoreInUse = std::function<std::shared_ptr<twk::UserDefaults>()>;

  // A value to set (null removes the key) and who to tell how its commit went.
  struct Put {
    std::string key;
    Json value;
    std::function<void(const twk::UserDefaultsResult&)> answer;
  };

  // `storeInUse` is asked on the worker, for each run of puts, after the actions before them.
  explicit NativeStorageActionQueue(StoreInUse storeInUse);

  // Queues `task` behind the earlier actions; when none is running, `launch` starts a
  // worker that runs the queue empty.
  void add(Task task, const Launcher& launch);
  // Queues `put` behind the earlier actions, to be committed with the puts next to it.
  void add(Put put, const Launcher& launch);

 private:
  using Action = std::variant<Task, Put>;

  void enqueue(Action action, const Launcher& launch);
  void drain();
  // Commits the puts in one transaction and answers each of them after it.
  void commit(std::vector<Put> puts);

  StoreInUse storeInUse_;
  std::mutex mutex_;
  std::deque<Action> actions_;
  bool draining_ = false;
};
