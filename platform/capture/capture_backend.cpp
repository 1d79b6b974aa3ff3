/*
 * Keeps the process's one capture backend in a file-local holder, which the setter fills and the
 * getter reads.
 */
#include "platform/capture/capture_backend.hpp"

#include "platform/foundation/installed.hpp"

namespace twk {

namespace {
Installed<CaptureBackend> installed("capture backend");
}  // namespace

CaptureBackend& captureBackend() { return installed.get(); }

void setCaptureBackend(std::shared_ptr<CaptureBackend> backend) { installed.set(std::move(backend)); }

}  // namespace twk
