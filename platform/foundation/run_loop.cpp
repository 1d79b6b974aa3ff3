#include "platform/foundation/run_loop.hpp"

#include <cstdio>
#include <cstdlib>

namespace twk {

namespace {
std::shared_ptr<RunLoop>& installed() {
  static std::shared_ptr<RunLoop> runLoop;
  return runLoop;
}
}  // namespace

RunLoop& mainRunLoop() {
  auto& runLoop = installed();
  if (!runLoop) {
    std::fputs("No main run loop installed\n", stderr);
    std::abort();
  }
  return *runLoop;
}

void setMainRunLoop(std::shared_ptr<RunLoop> runLoop) { installed() = std::move(runLoop); }

}  // namespace twk
