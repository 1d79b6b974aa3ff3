#pragma once
// The application's own host view controller: the place for the application's code
// around the host's view events. As shipped it adds nothing to TWKViewController.
#include "host/view_controller.hpp"

class MainViewController : public TWKViewController {
 public:
  using TWKViewController::TWKViewController;
};
