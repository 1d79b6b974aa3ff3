#include "platform/web/web_backend.hpp"

#include <cstdio>
#include <cstdlib>

namespace twk {

namespace {
std::shared_ptr<WebBackend>& installed() {
  static std::shared_ptr<WebBackend> backend;
  return backend;
}
}  // namespace

WebBackend& webBackend() {
  auto& backend = installed();
  if (!backend) {
    std::fputs("No web backend installed\n", stderr);
    std::abort();
  }
  return *backend;
}

void setWebBackend(std::shared_ptr<WebBackend> backend) { installed() = std::move(backend); }

}  // namespace twk
