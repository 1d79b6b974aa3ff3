#include "platform/foundation/rule_checks.hpp"

#include "platform/foundation/run_loop.hpp"

#include <cstdio>
#include <cstdlib>

namespace twk {

void checkMainThreadRule() { rule_checks::mainThreadChecked.store(true, std::memory_order_relaxed); }

namespace rule_checks {

std::atomic<bool> mainThreadChecked{false};

void broken(const char* rule, const char* file, int line, const char* function) {
  std::fprintf(stderr, "%s in %s (%s:%d)\n", rule, function, file, line);
  std::fflush(stderr);
  std::abort();
}

void verifyMainThread(const char* file, int line, const char* function) {
  // Before a run loop is installed there is no main thread to be off.
  auto loop = installedMainRunLoop();
  if (loop && !loop->isMainThread()) {
    broken("TWK_ASSERT_MAIN_THREAD() failed: main-thread work called on another thread", file, line, function);
  }
}

}  // namespace rule_checks
}  // namespace twk
