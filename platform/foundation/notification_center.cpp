/*
 * Keeps a list of observers and calls the matching ones in turn on the posting thread. Each entry
 * is shared between the centre's list and the handle its observer holds; removing through the
 * handle marks the entry and takes it off the list. The list has no lock, and an entry points back
 * to its centre, which has to outlive the active handles.
 */
#include "platform/foundation/notification_center.hpp"

#include <algorithm>

namespace twk {

Observation::~Observation() { remove(); }

void Observation::remove() {
  // A second call, or one on a moved-from handle, does nothing.
  if (!entry_) return;
  entry_->center->remove(entry_.get());
  entry_.reset();
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

Observation NotificationCenter::addObserver(std::string name, const void* senderFilter, Handler handler) {
  auto entry =
      std::make_shared<Observation::Entry>(Observation::Entry{this, std::move(name), senderFilter, std::move(handler)});
  entries_.push_back(entry);
  return Observation(std::move(entry));
}

void NotificationCenter::post(const Notification& notification) {
  // A copy: handlers may add or remove observations while we deliver.
  const auto snapshot = entries_;
  for (const auto& entry : snapshot) {
    // The snapshot still holds an entry removed by an earlier handler, so the flag is what stops
    // its delivery.
    if (entry->removed || entry->name != notification.name) continue;
    // A null filter lets every sender through.
    if (entry->senderFilter && entry->senderFilter != notification.sender) continue;
    entry->handler(notification);
  }
}

void NotificationCenter::post(std::string name, const void* sender, std::any object) {
  post(Notification{std::move(name), sender, std::move(object)});
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  return std::count_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry->name == name; });
}

void NotificationCenter::remove(const Observation::Entry* entry) {
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const auto& candidate) { return candidate.get() == entry; });
  if (it == entries_.end()) return;
  (*it)->removed = true;
  entries_.erase(it);
}

}  // namespace twk
