#pragma once
// Animations: changes to views' alpha, frame and background colour made inside an
// animation block move there over the duration, on the main run loop's clock (the
// virtual clock in tests). The model values change at once; the on-screen values
// follow (View::presentationAlpha and friends).
#include <functional>
#include <memory>

namespace twk {

// Shared by the views one block animated. Interrupted when a later change replaces
// one of its animations before it ends.
struct AnimationGroup {
  bool interrupted = false;
};

// Main thread only. `completion` runs on the main run loop after `delay + duration`
// seconds, with false when one of the block's animations was interrupted. A duration
// of 0 changes the values at once and runs the completion on the next turn.
void animate(double duration, double delay, const std::function<void()>& animations,
             std::function<void(bool finished)> completion = {});
inline void animate(double duration, const std::function<void()>& animations,
                    std::function<void(bool finished)> completion = {}) {
  animate(duration, 0, animations, std::move(completion));
}

// The block being run by `animate`, or null outside one.
struct AnimationContext {
  double start = 0;
  double duration = 0;
  std::shared_ptr<AnimationGroup> group;
};
const AnimationContext* currentAnimationContext();

}  // namespace twk
