/*
 * Keeps the status bar's state and announces changes through the notification center; it also
 * works out the bar's frame, what a tap scrolls and how far the bar reaches down into a view. A
 * change that may show or hide the bar reads isHidden() before touching the state, and changed()
 * compares that with the new value to choose what to post.
 */
#include "platform/ui/status_bar.hpp"

#include "platform/foundation/notification_center.hpp"
#include "platform/ui/application.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/ui_backend.hpp"
#include "platform/ui/window.hpp"

#include <algorithm>
#include <vector>

namespace twk {
namespace {

// The scroll views under `view` that a status-bar tap may scroll: shown, and scrolling to the top.
void collectScrollViewsToTop(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<ScrollView>>& found) {
  // A hidden view ends the walk here, so scroll views inside it are not found either.
  if (view->isHidden()) return;
  if (auto scrollView = std::dynamic_pointer_cast<ScrollView>(view); scrollView && scrollView->scrollsToTop())
    found.push_back(scrollView);
  // The walk goes on below a scroll view that was found, so nested ones count as separate
  // candidates.
  for (const auto& subview : view->subviews()) collectScrollViewsToTop(subview, found);
}

}  // namespace

void StatusBar::setHidden(bool hidden) {
  const bool wasHidden = isHidden();
  // Compares with the last request, not with isHidden(): a new request posts the appearance
  // notification even if the bar's visibility stays the same.
  const bool unchanged = hidden == hiddenRequested_;
  hiddenRequested_ = hidden;
  if (!unchanged) changed(wasHidden);
}

void StatusBar::setStyle(StatusBarStyle style) {
  if (style == style_) return;
  style_ = style;
  // Passing the current visibility makes the comparison in changed() come out equal, so just the
  // appearance notification is posted.
  changed(isHidden());
}

void StatusBar::updateAppearance(const ViewController& controller) {
  setHidden(controller.prefersStatusBarHidden());
  setStyle(controller.preferredStatusBarStyle());
}

void StatusBar::setWindowFullscreen(bool fullscreen) {
  if (fullscreen == windowFullscreen_) return;
  const bool wasHidden = isHidden();
  windowFullscreen_ = fullscreen;
  changed(wasHidden);
}

void StatusBar::changed(bool wasHidden) {
  auto& center = NotificationCenter::defaultCenter();
  if (isHidden() != wasHidden) {
    center.post(StatusBarHiddenDidChangeNotification, this, isHidden());
    center.post(UIApplicationDidChangeStatusBarFrameNotification, this);
  }
  center.post(StatusBarAppearanceDidChangeNotification, this);
}

Rect StatusBar::frame() const {
  if (isHidden()) return {};
  auto application = Application::shared();
  auto window = application ? application->keyWindow() : nullptr;
  // Without a key window the bar takes the width of the main screen.
  const double width = window ? window->bounds().size.width : uiBackend().mainScreen().bounds.size.width;
  return {{0, 0}, {width, kHeight}};
}

void StatusBar::tap() {
  auto application = Application::shared();
  auto window = application ? application->keyWindow() : nullptr;
  if (!window) return;
  std::vector<std::shared_ptr<ScrollView>> candidates;
  collectScrollViewsToTop(window, candidates);
  // With two or more candidates there is no telling which one is meant, so the tap does nothing.
  if (candidates.size() == 1) candidates.front()->scrollToTopForStatusBarTap();
}

double safeAreaTopInset(const View& view) {
  const Rect bar = uiBackend().statusBar().frame();
  // The view's top in window coordinates: the origins of its superviews below the window.
  double top = view.frame().origin.y;
  // Stops at the topmost view, whose own origin is not added, since the result is in its
  // coordinates.
  for (auto superview = view.superview(); superview && superview->superview(); superview = superview->superview())
    top += superview->frame().origin.y;
  // With a bar 20 high, a view whose top is at 5 gets 15 and one at 30 gets 0; the inset never
  // exceeds the view's height.
  return std::clamp(bar.origin.y + bar.size.height - top, 0.0, view.frame().size.height);
}

}  // namespace twk
