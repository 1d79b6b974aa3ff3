#pragma once
// Lets the page show and hide the host's launch view.
#include "host/plugin.hpp"

class TWKLaunchScreen : public TWKPlugin {
 public:
  TWKLaunchScreen();

  const TWKActionTable& actions() const override;

  // Fade the launch view in or out. Neither answers the page.
  void show(const TWKInvokedUrlCommand& command);
  void hide(const TWKInvokedUrlCommand& command);
};
