#include "host/timer.hpp"

#include "host/settings.hpp"
#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/rule_checks.hpp"
#include "platform/foundation/run_loop.hpp"

void TWKTimerItem::log() const {
  // Without an end date the start stands in, giving 0 ms.
  const double milliseconds = std::chrono::duration<double, std::milli>(ended_.value_or(started_) - started_).count();
  twk::log("[TWKTimer][%@] %fms", name_, milliseconds);
}

TWKTimer& TWKTimer::sharedInstance() {
  static TWKTimer timer;
  return timer;
}

void TWKTimer::add(const std::string& name) {
  TWK_ASSERT_MAIN_THREAD();
  const std::string key = twk::lowercase(name);
  if (items_.count(key)) {
    twk::log("Timer called '%@' already exists.", name);
    return;
  }
  items_.emplace(key, TWKTimerItem(name, twk::mainRunLoop().date()));
}

void TWKTimer::remove(const std::string& name) {
  TWK_ASSERT_MAIN_THREAD();
  auto it = items_.find(twk::lowercase(name));
  if (it == items_.end()) {
    twk::log("Timer called '%@' does not exist.", name);
    return;
  }
  it->second.setEnded(twk::mainRunLoop().date());
  it->second.log();
  items_.erase(it);
}

void TWKTimer::removeAll() { items_.clear(); }
