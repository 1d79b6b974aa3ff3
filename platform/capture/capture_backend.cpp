#include "platform/capture/capture_backend.hpp"

#include "platform/foundation/installed.hpp"
#include "platform/foundation/rule_checks.hpp"

namespace twk {

namespace {
Installed<CaptureBackend> installed("capture backend");
}  // namespace

CaptureBackend& captureBackend() {
  TWK_ASSERT_MAIN_THREAD();
  return installed.get();
}

// Held for the whole reading: a worker may still be reading when another backend is installed.
CaptureResult<MediaDescription> describeMedia(const std::string& path) {
  return installed.shared()->describeMedia(path);
}

void setCaptureBackend(std::shared_ptr<CaptureBackend> backend) { installed.set(std::move(backend)); }

}  // namespace twk
