/*
 * Keeps the one UI backend in a file-local slot, which the setter fills for the getter.
 */
#include "platform/ui/ui_backend.hpp"

#include "platform/foundation/installed.hpp"

namespace twk {

namespace {
Installed<UIBackend> installed("UI backend");
}  // namespace

UIBackend& uiBackend() { return installed.get(); }

void setUIBackend(std::shared_ptr<UIBackend> backend) { installed.set(std::move(backend)); }

}  // namespace twk
