#include "platform/ui/view.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/ui/animation.hpp"
#include "platform/ui/view_controller.hpp"
#include "platform/ui/window.hpp"

#include <algorithm>

namespace twk {
namespace {

double lerp(double from, double to, double t) { return from + (to - from) * t; }

Rect lerp(const Rect& from, const Rect& to, double t) {
  return {{lerp(from.origin.x, to.origin.x, t), lerp(from.origin.y, to.origin.y, t)},
          {lerp(from.size.width, to.size.width, t), lerp(from.size.height, to.size.height, t)}};
}

// Splits the change of one dimension among the flexible parts (margins and size)
// in proportion to their current lengths, or evenly when they are all zero.
void resizeAxis(double& position, double& length, double oldSpace, double newSpace, bool flexibleLeading,
                bool flexibleLength, bool flexibleTrailing) {
  const double delta = newSpace - oldSpace;
  if (delta == 0) return;
  const double leading = position;
  const double trailing = oldSpace - position - length;
  double total = 0;
  int count = 0;
  if (flexibleLeading) total += leading, ++count;
  if (flexibleLength) total += length, ++count;
  if (flexibleTrailing) total += trailing, ++count;
  if (count == 0) return;
  // With position 20, length 60 and a space growing from 100 to 200, a flexible leading margin and
  // length total 80: position gains 100 * 20 / 80 = 25 and length gains 75, giving 45 and 135. The
  // trailing margin stays 20; it is not stored, only counted in the total when flexible.
  auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
  if (flexibleLeading) position += share(leading);
  if (flexibleLength) length += share(length);
}

}  // namespace

// With start 10 and duration 2, the clock at 11 gives 0.5. The start test comes first, so even a
// zero duration yields 0 at the very start and 1 right after.
double PropertyAnimation::progress(double now) const {
  if (now <= start) return 0;
  if (duration <= 0 || now >= start + duration) return 1;
  return (now - start) / duration;
}

double ViewTransition::progress(double now) const {
  if (now <= start) return 0;
  if (duration <= 0 || now >= start + duration) return 1;
  return (now - start) / duration;
}

View::~View() {
  // Subviews outlive their superview only when someone else holds them.
  for (auto& subview : subviews_) subview->superview_.reset();
}

double View::now() const { return mainRunLoop().now(); }

void View::changed(ViewProperty property) {
  if (backing_) backing_->viewDidChange(*this, property);
}

// Must run before the setter stores the new value, because the presentation getters blend towards
// the stored one. A change halfway through a fade from 0 to 1 thus begins at 0.5 instead of
// jumping.
void View::beginChange(ViewProperty property) {
  std::optional<PropertyAnimation>* slot = property == ViewProperty::Alpha   ? &alphaAnimation_
                                           : property == ViewProperty::Frame ? &frameAnimation_
                                                                             : &colorAnimation_;
  const AnimationContext* context = currentAnimationContext();
  PropertyAnimation next;
  if (context) {
    next.start = context->start;
    next.duration = context->duration;
    next.group = context->group;
    next.fromAlpha = presentationAlpha();
    next.fromFrame = presentationFrame();
    next.fromBackgroundColor = presentationBackgroundColor();
  }
  // Replacing or ending an animation that still runs marks its group interrupted. A second change
  // within the same group does not count; without an open block `next.group` is null, so a running
  // grouped animation does.
  if (*slot && (*slot)->group && (*slot)->progress(now()) < 1 && (*slot)->group != next.group)
    (*slot)->group->interrupted = true;
  if (context)
    *slot = next;
  else
    slot->reset();
}

void View::setFrame(Rect frame) {
  if (frame == frame_) return;
  beginChange(ViewProperty::Frame);
  const Size oldSize = frame_.size;
  frame_ = frame;
  changed(ViewProperty::Frame);
  // A mere move stops here. On a resize the masks apply before the layout, so `layoutSubviews` has
  // the last word on the subviews' frames.
  if (oldSize == frame_.size) return;
  if (autoresizesSubviews_) autoresizeSubviews(oldSize);
  layoutIfNeeded();
}

void View::autoresizeSubviews(Size oldSize) {
  for (auto& subview : subviews_) {
    const unsigned mask = subview->autoresizingMask_;
    Rect frame = subview->frame_;
    resizeAxis(frame.origin.x, frame.size.width, oldSize.width, frame_.size.width,
               mask & AutoresizingFlexibleLeftMargin, mask & AutoresizingFlexibleWidth,
               mask & AutoresizingFlexibleRightMargin);
    resizeAxis(frame.origin.y, frame.size.height, oldSize.height, frame_.size.height,
               mask & AutoresizingFlexibleTopMargin, mask & AutoresizingFlexibleHeight,
               mask & AutoresizingFlexibleBottomMargin);
    // Going through `setFrame` passes the resize down the tree and lets the subview animate along
    // in an open animation block.
    subview->setFrame(frame);
  }
}

void View::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  changed(ViewProperty::Hidden);
}

void View::setAlpha(double alpha) {
  alpha = std::clamp(alpha, 0.0, 1.0);
  // Reached for an equal value too: setting the current alpha outside an animation block still
  // ends a running fade.
  beginChange(ViewProperty::Alpha);
  alpha_ = alpha;
  changed(ViewProperty::Alpha);
}

void View::setBackgroundColor(std::optional<Color> color) {
  beginChange(ViewProperty::BackgroundColor);
  backgroundColor_ = color;
  changed(ViewProperty::BackgroundColor);
}

void View::setShadow(std::optional<Shadow> shadow) {
  if (shadow == shadow_) return;
  shadow_ = shadow;
  changed(ViewProperty::Shadow);
}

std::shared_ptr<Window> View::window() {
  for (View* view = this; view; view = view->superview_.lock().get())
    if (auto* window = dynamic_cast<Window*>(view)) return std::static_pointer_cast<Window>(window->shared_from_this());
  return nullptr;
}

bool View::isDescendantOf(const View& ancestor) const {
  for (auto view = superview_.lock(); view; view = view->superview_.lock())
    if (view.get() == &ancestor) return true;
  return false;
}

void View::detachFromSuperview() {
  auto superview = superview_.lock();
  if (!superview) return;
  auto& siblings = superview->subviews_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
                 siblings.end());
  superview_.reset();
  superview->changed(ViewProperty::Subviews);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // Taking the recognizer from its previous view first keeps it in one list; adding it to the same
  // view again changes nothing.
  if (auto previous = recognizer->view()) {
    if (previous.get() == this) return;
    std::erase(previous->gestureRecognizers_, recognizer);
    previous->changed(ViewProperty::GestureRecognizers);
  }
  recognizer->view_ = weak_from_this();
  gestureRecognizers_.push_back(recognizer);
  changed(ViewProperty::GestureRecognizers);
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubviewAtIndex(view, subviews_.size()); }

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index) {
  // Adopting an ancestor would close a cycle in the tree, so it is ignored, like null and the view
  // itself.
  if (!view || view.get() == this || isDescendantOf(*view)) return;
  view->detachFromSuperview();
  // Clamped after detaching, since a view already in this list has just shortened it: bringing one
  // of three to the front passes 3, which becomes 2, the end.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = weak_from_this();
  changed(ViewProperty::Subviews);
  setNeedsLayout();
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  if (view && view->superview_.lock().get() == this) insertSubviewAtIndex(view, 0);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  if (view && view->superview_.lock().get() == this) addSubview(view);
}

void View::removeFromSuperview() { detachFromSuperview(); }

void View::layoutIfNeeded() {
  // Cleared first, so a request made during the layout posts another pass, and a pass posted
  // earlier finds nothing left to do.
  layoutPending_ = false;
  auto controller = viewController_.lock();
  if (controller) controller->viewWillLayoutSubviews();
  layoutSubviews();
  if (controller) controller->viewDidLayoutSubviews();
}

void View::setNeedsLayout() {
  if (layoutPending_) return;
  std::weak_ptr<View> self = weak_from_this();
  if (self.expired()) return;
  layoutPending_ = true;
  mainRunLoop().post([self] {
    if (auto view = self.lock(); view && view->layoutPending_) view->layoutIfNeeded();
  });
}

double View::presentationAlpha() const {
  if (!alphaAnimation_) return alpha_;
  return lerp(alphaAnimation_->fromAlpha, alpha_, alphaAnimation_->progress(now()));
}

Rect View::presentationFrame() const {
  if (!frameAnimation_) return frame_;
  return lerp(frameAnimation_->fromFrame, frame_, frameAnimation_->progress(now()));
}

std::optional<Color> View::presentationBackgroundColor() const {
  // A colour missing at either end leaves nothing to blend, so the model value shows at once.
  if (!colorAnimation_ || !colorAnimation_->fromBackgroundColor || !backgroundColor_) return backgroundColor_;
  const double t = colorAnimation_->progress(now());
  const Color& from = *colorAnimation_->fromBackgroundColor;
  return Color{lerp(from.red, backgroundColor_->red, t), lerp(from.green, backgroundColor_->green, t),
               lerp(from.blue, backgroundColor_->blue, t), lerp(from.alpha, backgroundColor_->alpha, t)};
}

const PropertyAnimation* View::animation(ViewProperty property) const {
  const std::optional<PropertyAnimation>* slot = property == ViewProperty::Alpha             ? &alphaAnimation_
                                                 : property == ViewProperty::Frame           ? &frameAnimation_
                                                 : property == ViewProperty::BackgroundColor ? &colorAnimation_
                                                                                             : nullptr;
  // A finished animation stays in its slot until a later change; here it is reported as none.
  if (!slot || !*slot || (*slot)->progress(now()) >= 1) return nullptr;
  return &**slot;
}

bool View::endEditing(bool force) {
  bool ended = backing_ && backing_->releaseKeyboard();
  for (const auto& subview : subviews_) ended = subview->endEditing(force) || ended;
  return ended;
}

}  // namespace twk
