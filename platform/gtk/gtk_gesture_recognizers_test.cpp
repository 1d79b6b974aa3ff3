#include "platform/gtk/gtk_gesture_recognizers.hpp"

#include <gtest/gtest.h>

TEST(GtkGestureRecognizers, LongPressDurationsBecomeDelayFactorsWithinGtksSpan) {
  const struct {
    double seconds;
    int longPressMilliseconds;
    double factor;
  } cases[] = {
      {0.45, 500, 0.9},  {0.5, 500, 1.0}, {0.15, 500, 0.5},  // GTK's shortest: half the desktop's time
      {0.15, 200, 0.75}, {3.0, 500, 2.0}, {0.45, 0, 1.0},    // no usable desktop time: GTK's own
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(twk::longPressDelayFactor(c.seconds, c.longPressMilliseconds), c.factor)
        << c.seconds << " s at " << c.longPressMilliseconds << " ms";
  }
}
