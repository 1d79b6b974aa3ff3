/*
 * Converts two millisecond settings into a wait and a fade in seconds, then lets a timer on the
 * main run loop start the alpha animation.
 */
#include "host/launch_screen.hpp"

#include "host/settings.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/ui/animation.hpp"

#include <algorithm>

namespace {

constexpr double kMinimumFadeMilliseconds = 250;

}  // namespace

TWKLaunchScreenTiming launchScreenTiming(const Json& settings) {
  const double delay = tanwickFloatSettingForKey(settings, "SplashScreenDelay", 0);
  const double fade =
      std::max(tanwickFloatSettingForKey(settings, "FadeSplashScreenDuration", kMinimumFadeMilliseconds),
               kMinimumFadeMilliseconds);
  // With delay 3000 and fade 500 this is 3000 - 500 = 2500; with delay 200 and fade 250 it is 0,
  // never negative.
  const double wait = std::max(delay, fade) - fade;
  return {wait / 1000, fade / 1000};
}

void fadeLaunchView(const std::shared_ptr<twk::View>& launchView, const Json& settings, bool visible) {
  const TWKLaunchScreenTiming timing = launchScreenTiming(settings);
  // A strong pointer in the timer's closure would keep the view alive until the timer fires.
  std::weak_ptr<twk::View> weakView = launchView;
  twk::mainRunLoop().postDelayed(timing.waitSeconds, [weakView, timing, visible] {
    auto view = weakView.lock();
    if (!view) return;
    twk::animate(timing.fadeSeconds, [&] { view->setAlpha(visible ? 1 : 0); });
  });
}
