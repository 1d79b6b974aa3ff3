#include "platform/ui/ui_backend.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace twk {
namespace {

std::mutex backendMutex;
std::shared_ptr<UIBackend> installedBackend;

}  // namespace

UIBackend& uiBackend() {
  std::lock_guard lock(backendMutex);
  if (!installedBackend) {
    std::fputs("No UI backend is installed.\n", stderr);
    std::abort();
  }
  return *installedBackend;
}

void setUIBackend(std::shared_ptr<UIBackend> backend) {
  std::lock_guard lock(backendMutex);
  installedBackend = std::move(backend);
}

}  // namespace twk
