#include "platform/media/media_backend.hpp"

#include <cstdio>
#include <cstdlib>

namespace twk {

namespace {
std::shared_ptr<MediaBackend>& installed() {
  static std::shared_ptr<MediaBackend> backend;
  return backend;
}
}  // namespace

MediaBackend& mediaBackend() {
  auto& backend = installed();
  if (!backend) {
    std::fputs("No media backend installed\n", stderr);
    std::abort();
  }
  return *backend;
}

void setMediaBackend(std::shared_ptr<MediaBackend> backend) { installed() = std::move(backend); }

}  // namespace twk
