/*
 * Keeps the one process-wide media backend in a file-local holder that the setter fills and the
 * getter reads.
 */
#include "platform/media/media_backend.hpp"

#include "platform/foundation/installed.hpp"

namespace twk {

namespace {
Installed<MediaBackend> installed("media backend");
}  // namespace

MediaBackend& mediaBackend() { return installed.get(); }

void setMediaBackend(std::shared_ptr<MediaBackend> backend) { installed.set(std::move(backend)); }

}  // namespace twk
