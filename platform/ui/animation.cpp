#include "platform/ui/animation.hpp"

#include "platform/foundation/rule_checks.hpp"
#include "platform/foundation/run_loop.hpp"

#include <algorithm>

namespace twk {
namespace {

// Animation blocks open and close on the main thread only; nested blocks stack.
std::vector<AnimationContext> openBlocks;

}  // namespace

// The pointer refers to a vector element, so use it at once: a nested block may move or remove it.
const AnimationContext* currentAnimationContext() { return openBlocks.empty() ? nullptr : &openBlocks.back(); }

void animate(double duration, double delay, const std::function<void()>& animations,
             std::function<void(bool finished)> completion) {
  TWK_ASSERT_MAIN_THREAD();
  RunLoop& loop = mainRunLoop();
  auto group = std::make_shared<AnimationGroup>();
  duration = std::max(0.0, duration);
  delay = std::max(0.0, delay);
  if (duration > 0 || delay > 0) {
    openBlocks.push_back(AnimationContext{loop.now() + delay, duration, group});
    animations();
    openBlocks.pop_back();
  } else {
    animations();
  }
  if (!completion) return;
  auto finish = [group, completion = std::move(completion)] { completion(!group->interrupted); };
  if (duration + delay > 0)
    loop.postDelayed(duration + delay, std::move(finish));
  else
    loop.post(std::move(finish));
}

}  // namespace twk
