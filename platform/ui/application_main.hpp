#pragma once
// The entry into the platform's application loop.
#include "platform/foundation/json.hpp"
#include "platform/ui/application_delegate.hpp"
#include "platform/ui/ui_backend.hpp"

#include <memory>

namespace twk {

// Installs `backend`, creates the shared application with `delegate` and runs the
// backend's application loop; returns its exit status.
int applicationMain(std::shared_ptr<UIBackend> backend, std::shared_ptr<ApplicationDelegate> delegate,
                    const Json& launchOptions = Json::object());

}  // namespace twk
