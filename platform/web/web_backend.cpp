/*
 * Holds the program's one backend behind a getter and a setter; the setter has to run first.
 */
#include "platform/web/web_backend.hpp"

#include "platform/foundation/installed.hpp"

namespace twk {

namespace {
Installed<WebBackend> installed("web backend");
}  // namespace

WebBackend& webBackend() { return installed.get(); }

void setWebBackend(std::shared_ptr<WebBackend> backend) { installed.set(std::move(backend)); }

}  // namespace twk
