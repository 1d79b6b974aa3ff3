#pragma once
// A full disk for tests, without privileges or a file system of its own: while a
// `FullDiskAfter` lives, no file of the process may grow beyond the given size
// (RLIMIT_FSIZE), so writes that would fail with "no space left" fail with EFBIG at
// the same point instead. Writing within a file's present size still works, as it
// does on a full disk.
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace twk::testing {

class FullDiskAfter {
 public:
  explicit FullDiskAfter(std::uint64_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // The signal the kernel sends with EFBIG would end the test program.
    savedSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDiskAfter() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, savedSignal_);
  }
  FullDiskAfter(const FullDiskAfter&) = delete;
  FullDiskAfter& operator=(const FullDiskAfter&) = delete;

 private:
  rlimit saved_{};
  sighandler_t savedSignal_ = SIG_DFL;
};

}  // namespace twk::testing
