#pragma once
// View transitions: the whole look of a view changes at once, and the backend shows the
// change as a movement: the old look flips away to the new one around a vertical or
// horizontal axis, lifts off it like a page (curl up) or the new look comes down over it
// (curl down), or the two cross-dissolve. The backend keeps a picture of what the view
// showed when the transition began; the view itself shows its live content all along.
#include "platform/ui/view.hpp"

#include <functional>
#include <memory>

namespace twk {

// Main thread only. `completion` runs on the main run loop after `duration` seconds (on
// the next turn for 0 or less), with false when a later transition of the same view
// replaced this one before it ended.
void transitionWithView(const std::shared_ptr<View>& view, double duration, ViewTransitionStyle style,
                        std::function<void(bool finished)> completion);

// Ends the view's running transition at once: the view shows its live content from now
// on, and the transition's completion runs at its time with false.
void endTransitionWithView(const std::shared_ptr<View>& view);

}  // namespace twk
