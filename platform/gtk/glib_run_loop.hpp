#pragma once
// The main run loop of the real program: GLib's default main context, which GTK and
// WebKitGTK also run on.
#include "platform/foundation/run_loop.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace twk {

class GLibRunLoop : public RunLoop, public std::enable_shared_from_this<GLibRunLoop> {
 public:
  // The calling thread becomes the main thread; it must be the one that iterates the
  // default main context.
  GLibRunLoop();
  ~GLibRunLoop() override;

  // Makes a new loop for the calling thread the main run loop and returns it.
  static std::shared_ptr<GLibRunLoop> install();

  void post(Task task) override;
  TimerId postDelayed(double seconds, Task task) override;
  void cancel(TimerId timer) override;
  bool isMainThread() const override;
  double now() const override;
  std::chrono::system_clock::time_point date() const override;

  // Iterates the default main context until `done` holds; false when `timeoutSeconds`
  // pass first. For programs without a GtkApplication, and for tests.
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds);

 private:
  struct Timer;
  static int fire(void* timer);

  std::thread::id mainThread_;
  std::mutex mutex_;
  std::map<TimerId, unsigned> sources_;
  TimerId nextTimer_ = 1;
};

}  // namespace twk
