#pragma once
// The one installed implementation of a platform interface (the run loop, the backends):
// the program installs the real one at start, a test a headless one. Using it before
// one is installed is a programming error and aborts, naming what was missing.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace twk {

template <class Interface>
class Installed {
 public:
  explicit constexpr Installed(const char* what) : what_(what) {}
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

  // Called on every turn of hot paths (the run loop above all): no reference is counted.
  Interface& get() const {
    std::lock_guard lock(mutex_);
    if (!installed_) missing();
    return *installed_;
  }

  // The implementation, shared with the caller; aborts as `get` does when there is none.
  std::shared_ptr<Interface> shared() const {
    std::lock_guard lock(mutex_);
    if (!installed_) missing();
    return installed_;
  }

  // For what a program may go without: the implementation, or null.
  std::shared_ptr<Interface> current() const {
    std::lock_guard lock(mutex_);
    return installed_;
  }

  void set(std::shared_ptr<Interface> implementation) {
    std::lock_guard lock(mutex_);
    installed_ = std::move(implementation);
  }

 private:
  [[noreturn]] void missing() const {
    std::fprintf(stderr, "No %s is installed.\n", what_);
    std::abort();
  }

  const char* what_;
  mutable std::mutex mutex_;
  std::shared_ptr<Interface> installed_;
};

}  // namespace twk
