#pragma once
// The default notification centre: named notifications posted synchronously to their
// observers on the main thread.
//
// An observation lasts as long as its `Observation` handle: when the observer ends
// (and with it the handle), the observation is removed.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace twk {

struct Notification {
  std::string name;
  // Identity of the object the notification is about, matched against an
  // observer's object filter.
  const void* sender = nullptr;
  // What the notification carries (a URL, a JSON dictionary, a size...).
  std::any object;
};

class NotificationCenter;

class Observation {
 public:
  Observation() = default;
  Observation(Observation&&) noexcept = default;
  Observation& operator=(Observation&&) noexcept = default;
  ~Observation();
  void remove();
  bool active() const { return static_cast<bool>(entry_); }

 private:
  friend class NotificationCenter;
  struct Entry;
  explicit Observation(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
  std::shared_ptr<Entry> entry_;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // Observes `name`; with a `senderFilter`, only notifications whose sender is that
  // object are delivered.
  [[nodiscard]] Observation addObserver(std::string name, const void* senderFilter, Handler handler);

  // Delivers to every observer registered when posting starts, in registration
  // order. Observers removed meanwhile are skipped.
  void post(const Notification& notification);
  void post(std::string name, const void* sender = nullptr, std::any object = {});

  size_t observerCount(const std::string& name) const;

 private:
  friend class Observation;
  void remove(const Observation::Entry* entry);
  std::vector<std::shared_ptr<Observation::Entry>> entries_;
};

struct Observation::Entry {
  NotificationCenter* center;
  std::string name;
  const void* senderFilter;
  NotificationCenter::Handler handler;
  bool removed = false;
};

}  // namespace twk
