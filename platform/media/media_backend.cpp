#include "platform/media/media_backend.hpp"

#include "platform/foundation/installed.hpp"
#include "platform/foundation/rule_checks.hpp"

namespace twk {

namespace {
Installed<MediaBackend> installed("media backend");
}  // namespace

MediaBackend& mediaBackend() {
  TWK_ASSERT_MAIN_THREAD();
  return installed.get();
}

void setMediaBackend(std::shared_ptr<MediaBackend> backend) { installed.set(std::move(backend)); }

}  // namespace twk
