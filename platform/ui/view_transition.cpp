#include "platform/ui/view_transition.hpp"

#include "platform/foundation/rule_checks.hpp"
#include "platform/foundation/run_loop.hpp"

#include <algorithm>

namespace twk {

void transitionWithView(const std::shared_ptr<View>& view, double duration, ViewTransitionStyle style,
                        std::function<void(bool finished)> completion) {
  TWK_ASSERT_MAIN_THREAD();
  if (!view) return;
  RunLoop& loop = mainRunLoop();
  duration = std::max(0.0, duration);
  const unsigned number = ++view->transitionNumber_;
  view->transition_ = ViewTransition{style, loop.now(), duration};
  view->changed(ViewProperty::Transition);
  auto end = [weak = std::weak_ptr<View>(view), number, completion = std::move(completion)] {
    auto held = weak.lock();
    const bool current = held && held->transitionNumber_ == number;
    if (current) {
      held->transition_.reset();
      held->changed(ViewProperty::Transition);
    }
    if (completion) completion(current);
  };
  if (duration > 0)
    loop.postDelayed(duration, std::move(end));
  else
    loop.post(std::move(end));
}

void endTransitionWithView(const std::shared_ptr<View>& view) {
  if (!view || !view->transition_) return;
  ++view->transitionNumber_;
  view->transition_.reset();
  view->changed(ViewProperty::Transition);
}

}  // namespace twk
