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

  Interface& get() const {
    std::lock_guard lock(mutex_);
    if (!installed_) {
      std::fprintf(stderr, "No %s is installed.\n", what_);
      std::abort();
    }
    return *installed_;
  }

  void set(std::shared_ptr<Interface> implementation) {
    std::lock_guard lock(mutex_);
    installed_ = std::move(implementation);
  }

 private:
  const char* what_;
  mutable std::mutex mutex_;
  std::shared_ptr<Interface> installed_;
};

}  // namespace twk
