#include "platform/foundation/run_loop.hpp"

#include "platform/foundation/installed.hpp"

namespace twk {

namespace {
Installed<RunLoop> installed("main run loop");
}  // namespace

RunLoop& mainRunLoop() { return installed.get(); }

std::shared_ptr<RunLoop> installedMainRunLoop() { return installed.current(); }

void setMainRunLoop(std::shared_ptr<RunLoop> runLoop) { installed.set(std::move(runLoop)); }

}  // namespace twk
