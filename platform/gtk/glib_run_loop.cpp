#include "platform/gtk/glib_run_loop.hpp"

#include "platform/glib/glib_box.hpp"

#include <glib.h>

#include <cmath>

namespace twk {

namespace {

// A delay in the milliseconds GLib counts in: a delay longer than GLib can count (about 49
// days) waits as long as it can, and a negative or undefined one does not wait.
guint timeoutMilliseconds(double seconds) {
  const double milliseconds = std::ceil(seconds * 1000.0);
  if (!(milliseconds > 0)) return 0;
  if (milliseconds >= static_cast<double>(G_MAXUINT)) return G_MAXUINT;
  return static_cast<guint>(milliseconds);
}

}  // namespace

struct GLibRunLoop::Timer {
  std::weak_ptr<GLibRunLoop> loop;
  TimerId id;
  Task task;
};

GLibRunLoop::GLibRunLoop() : mainThread_(std::this_thread::get_id()) {}

// Timers still pending are removed with the loop. Posted tasks are not in the table and still run.
GLibRunLoop::~GLibRunLoop() {
  std::lock_guard lock(mutex_);
  for (const auto& [id, source] : sources_) g_source_remove(source);
}

std::shared_ptr<GLibRunLoop> GLibRunLoop::install() {
  auto loop = std::make_shared<GLibRunLoop>();
  setMainRunLoop(loop);
  return loop;
}

void GLibRunLoop::post(Task task) {
  // An idle source of default priority: it runs after the current dispatch, in posting
  // order with other posted tasks, and g_idle_add is safe from any thread.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        glib::unboxed<Task>(data)();
        return G_SOURCE_REMOVE;
      },
      glib::boxed(std::move(task)), &glib::freeBoxed<Task>);
}

RunLoop::TimerId GLibRunLoop::postDelayed(double seconds, Task task) {
  std::lock_guard lock(mutex_);
  const TimerId id = nextTimer_++;
  sources_[id] = g_timeout_add_full(G_PRIORITY_DEFAULT, timeoutMilliseconds(seconds), &GLibRunLoop::fire,
                                    glib::boxed(Timer{weak_from_this(), id, std::move(task)}), &glib::freeBoxed<Timer>);
  return id;
}

int GLibRunLoop::fire(void* data) {
  auto& timer = glib::unboxed<Timer>(data);
  if (auto loop = timer.loop.lock()) {
    std::lock_guard lock(loop->mutex_);
    loop->sources_.erase(timer.id);
  }
  // Runs after the lock is released, since the task may itself call postDelayed() or cancel(),
  // which take the same mutex.
  timer.task();
  return G_SOURCE_REMOVE;
}

void GLibRunLoop::cancel(TimerId timer) {
  std::lock_guard lock(mutex_);
  auto it = sources_.find(timer);
  // A timer that has fired or was cancelled is no longer in the table, so a late or repeated
  // cancel does nothing.
  if (it == sources_.end()) return;
  g_source_remove(it->second);
  sources_.erase(it);
}

bool GLibRunLoop::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

double GLibRunLoop::now() const { return static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC; }

std::chrono::system_clock::time_point GLibRunLoop::date() const { return std::chrono::system_clock::now(); }

bool GLibRunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  bool timedOut = false;
  const guint deadline = g_timeout_add_full(
      G_PRIORITY_DEFAULT, timeoutMilliseconds(timeoutSeconds),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(deadline);
  return done();
}

}  // namespace twk
