/*
 * Routes the page's `show` and `hide` actions through one static table to the host's launch view;
 * without a host both do nothing, and neither sends a result.
 */
#include "webview/launch_screen.hpp"

#include "host/view_controller.hpp"

TWKLaunchScreen::TWKLaunchScreen() : TWKPlugin("TWKLaunchScreen") {}

const TWKActionTable& TWKLaunchScreen::actions() const {
  static const auto table =
      TWKActionTable::of<TWKLaunchScreen>({{"show", &TWKLaunchScreen::show}, {"hide", &TWKLaunchScreen::hide}});
  return table;
}

void TWKLaunchScreen::show(const TWKInvokedUrlCommand&) {
  if (auto host = viewController()) host->showLaunchScreen(true);
}

void TWKLaunchScreen::hide(const TWKInvokedUrlCommand&) {
  if (auto host = viewController()) host->showLaunchScreen(false);
}
