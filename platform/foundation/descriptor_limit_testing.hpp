#pragma once
// For tests: a process that can open no more files while the object holds (the limit of
// open descriptors lowered to the lowest free one), as when a program has run out of
// them; the limit comes back with `release()` or at the end.
#include <sys/resource.h>
#include <unistd.h>

namespace twk::testing {

// Lowers the limit and answers the limit as it was, for `giveDescriptorsBack`. Code that
// runs while no descriptor is free should make no virtual call the sanitizers check: their
// runtime needs a descriptor for the check.
inline rlimit takeAllDescriptors() {
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  const int probe = ::dup(0);
  ::close(probe);
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(probe);
  ::setrlimit(RLIMIT_NOFILE, &none);
  return saved;
}

inline void giveDescriptorsBack(const rlimit& saved) { ::setrlimit(RLIMIT_NOFILE, &saved); }

class NoFreeDescriptors {
 public:
  NoFreeDescriptors() : saved_(takeAllDescriptors()) {}
  ~NoFreeDescriptors() { release(); }
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

  void release() {
    if (released_) return;
    giveDescriptorsBack(saved_);
    released_ = true;
  }

 private:
  rlimit saved_{};
  bool released_ = false;
};

}  // namespace twk::testing
