#pragma once
// Fading the launch view in and out with the "SplashScreenDelay" and
// "FadeSplashScreenDuration" preferences (milliseconds).
#include "platform/foundation/json.hpp"
#include "platform/ui/view.hpp"

#include <memory>

struct TWKLaunchScreenTiming {
  double waitSeconds = 0;  // from the request to the start of the fade
  double fadeSeconds = 0;
};

// fade = "FadeSplashScreenDuration" (250 when absent or smaller); the fade ends
// max(delay, fade) after the request, so it starts after max(delay, fade) - fade.
TWKLaunchScreenTiming launchScreenTiming(const Json& settings);

// After the wait, on a one-shot timer of the main run loop, animates the view's alpha
// to 1 (visible) or 0 over the fade. The view stays in its superview either way; a
// view that has ended meanwhile is left alone. Earlier requests are not cancelled.
void fadeLaunchView(const std::shared_ptr<twk::View>& launchView, const Json& settings, bool visible);
