#pragma once
// The application's own host view controller: the place for the application's code
// around the host's view events. As shipped it adds the program's own service
// "TanwickServices" to what config.xml maps (config.xml may still map that name itself).
#include "app/service_directory.hpp"
#include "host/settings.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/ascii_case.hpp"

class MainViewController : public TWKViewController {
 public:
  using TWKViewController::TWKViewController;

  void viewDidLoad() override {
    TWKViewController::viewDidLoad();
    pluginsMap().try_emplace(twk::lowercase(TWKServiceDirectory::kServiceName), TWKServiceDirectory::kClassName);
  }
};
