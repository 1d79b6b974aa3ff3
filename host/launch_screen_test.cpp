/*
 * Checks the timing arithmetic on its own, then the fade as it plays out on a virtual clock. Each
 * fade test installs a headless run loop before its first request and advances it by hand, so the
 * moments around a timer can be inspected without real waiting.
 */
#include "host/launch_screen.hpp"

#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

TEST(LaunchScreen, TheFadeEndsAtTheLaterOfDelayAndFade) {
  // In the second row a fade of 100 is raised to 250. In the fifth, a delay of 1000 leaves 1000 -
  // 250 = 750 milliseconds of waiting.
  const struct {
    Json settings;
    double wait, fade;
  } cases[] = {
      {Json{{"splashscreendelay", "3000"}, {"fadesplashscreenduration", "500"}}, 2.5, 0.5},
      {Json{{"splashscreendelay", "0"}, {"fadesplashscreenduration", "100"}}, 0, 0.25},
      {Json::object(), 0, 0.25},
      {Json{{"splashscreendelay", "200"}}, 0, 0.25},
      {Json{{"splashscreendelay", "1000"}}, 0.75, 0.25},
      {Json{{"fadesplashscreenduration", "abc"}}, 0, 0.25},
  };
  for (const auto& c : cases) {
    const auto timing = launchScreenTiming(c.settings);
    EXPECT_DOUBLE_EQ(timing.waitSeconds, c.wait) << c.settings.dump();
    EXPECT_DOUBLE_EQ(timing.fadeSeconds, c.fade) << c.settings.dump();
  }
}

TEST(LaunchScreen, FadesOutOnTheVirtualClockAndStaysInItsSuperview) {
  auto loop = twk::HeadlessRunLoop::install();
  auto parent = std::make_shared<twk::View>();
  auto launchView = std::make_shared<twk::View>();
  parent->addSubview(launchView);
  fadeLaunchView(launchView, Json{{"splashscreendelay", "3000"}, {"fadesplashscreenduration", "500"}}, false);

  loop->advance(2.49);
  EXPECT_EQ(launchView->alpha(), 1);
  loop->advance(0.01);
  // The alpha takes its final value as soon as the animation starts; presentationAlpha() follows
  // the fade and stands at 0.5 after half of the 0.5 seconds.
  EXPECT_EQ(launchView->alpha(), 0);
  ASSERT_NE(launchView->animation(twk::ViewProperty::Alpha), nullptr);
  EXPECT_DOUBLE_EQ(launchView->animation(twk::ViewProperty::Alpha)->duration, 0.5);
  loop->advance(0.25);
  EXPECT_DOUBLE_EQ(launchView->presentationAlpha(), 0.5);
  loop->advance(0.25);
  EXPECT_EQ(launchView->presentationAlpha(), 0);
  EXPECT_EQ(launchView->superview(), parent);

  fadeLaunchView(launchView, Json::object(), true);
  loop->runUntilIdle();
  EXPECT_EQ(launchView->alpha(), 1);  // no wait with the defaults
  EXPECT_DOUBLE_EQ(launchView->animation(twk::ViewProperty::Alpha)->duration, 0.25);
}

TEST(LaunchScreen, EarlierRequestsRunInTheOrderTheirTimersFire) {
  auto loop = twk::HeadlessRunLoop::install();
  auto launchView = std::make_shared<twk::View>();
  fadeLaunchView(launchView, Json{{"splashscreendelay", "1000"}}, false);  // fires at 0.75
  fadeLaunchView(launchView, Json::object(), true);                        // fires at once
  loop->runUntilIdle();
  // The request made last runs first, and the older timer still fires afterwards, so the view ends
  // up hidden.
  EXPECT_EQ(launchView->alpha(), 1);
  loop->advance(0.75);
  EXPECT_EQ(launchView->alpha(), 0);
}

TEST(LaunchScreen, AViewThatEndedBeforeTheTimerIsLeftAlone) {
  auto loop = twk::HeadlessRunLoop::install();
  auto launchView = std::make_shared<twk::View>();
  fadeLaunchView(launchView, Json{{"splashscreendelay", "1000"}}, false);
  launchView.reset();
  loop->advance(2);
  // Ending the view does not cancel the timer: it fires at 0.75, finds no view to lock and is used
  // up.
  EXPECT_EQ(loop->pendingTimers(), 0u);
}
