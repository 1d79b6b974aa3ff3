#pragma once
// Named stopwatches that write their elapsed time to the log, used to time the
// creation of the start-up plug-ins. Main thread only.
#include <chrono>
#include <map>
#include <optional>
#include <string>

class TWKTimerItem {
 public:
  using Date = std::chrono::system_clock::time_point;

  TWKTimerItem(std::string name, Date started) : name_(std::move(name)), started_(started) {}

  const std::string& name() const { return name_; }
  Date started() const { return started_; }
  const std::optional<Date>& ended() const { return ended_; }
  void setEnded(Date ended) { ended_ = ended; }

  // "[TWKTimer][<name>] <milliseconds>ms", measured from start to end.
  void log() const;

 private:
  std::string name_;
  Date started_;
  std::optional<Date> ended_;
};

class TWKTimer {
 public:
  static TWKTimer& sharedInstance();

  // Class-level shorthands working on the shared instance.
  static void start(const std::string& name) { sharedInstance().add(name); }
  static void stop(const std::string& name) { sharedInstance().remove(name); }
  static void clearAll() { sharedInstance().removeAll(); }

  // Names compare without regard to letter case; lines show the case used at the start.
  void add(const std::string& name);
  void remove(const std::string& name);
  void removeAll();

 private:
  std::map<std::string, TWKTimerItem> items_;
};
