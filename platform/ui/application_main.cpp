/*
 * Installs the backend and publishes the shared application before the loop starts, so delegate
 * callbacks can already reach both during launch.
 */
#include "platform/ui/application_main.hpp"

#include "platform/ui/application.hpp"

namespace twk {

int applicationMain(std::shared_ptr<UIBackend> backend, std::shared_ptr<ApplicationDelegate> delegate,
                    const Json& launchOptions) {
  setUIBackend(backend);
  auto application = std::make_shared<Application>(std::move(delegate));
  Application::setShared(application);
  return backend->run(*application, launchOptions);
}

}  // namespace twk
