#pragma once
// The main run loop: the one thread that runs plug-in actions, notifications and
// script evaluation. The backend installs its run loop at start (GLib's main context
// for the real program, a deterministic queue with a virtual clock for tests).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace twk {

class RunLoop {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  virtual ~RunLoop() = default;

  // Runs `task` on the main thread on a later turn. Callable from any thread.
  virtual void post(Task task) = 0;
  // Runs `task` once on the main thread after `seconds`. Callable from any thread.
  virtual TimerId postDelayed(double seconds, Task task) = 0;
  // Cancels a timer that has not fired yet; unknown or fired timers are ignored.
  virtual void cancel(TimerId timer) = 0;
  virtual bool isMainThread() const = 0;
  // Monotonic seconds, for measuring durations.
  virtual double now() const = 0;
  // The wall-clock date.
  virtual std::chrono::system_clock::time_point date() const = 0;
};

// The run loop installed by the backend. Using it before one is installed is a
// programming error and aborts.
RunLoop& mainRunLoop();
// The installed run loop, or null before one is installed.
std::shared_ptr<RunLoop> installedMainRunLoop();
void setMainRunLoop(std::shared_ptr<RunLoop> runLoop);

}  // namespace twk
