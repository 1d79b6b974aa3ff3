#include "platform/capture/capture_backend.hpp"

#include <cstdio>
#include <cstdlib>

namespace twk {

namespace {
std::shared_ptr<CaptureBackend>& installed() {
  static std::shared_ptr<CaptureBackend> backend;
  return backend;
}
}  // namespace

CaptureBackend& captureBackend() {
  auto& backend = installed();
  if (!backend) {
    std::fputs("No capture backend installed\n", stderr);
    std::abort();
  }
  return *backend;
}

void setCaptureBackend(std::shared_ptr<CaptureBackend> backend) { installed() = std::move(backend); }

}  // namespace twk
