/*
 * Loads a controller's view on demand, links the two, and steps the controller through its
 * appearance events. The default loading reads the main screen from the UI backend, so one has to
 * be installed first. Begin and end calls come in pairs: begin sends the will-event, and end
 * updates the state before it sends the did-event.
 */
#include "platform/ui/view_controller.hpp"

#include "platform/ui/ui_backend.hpp"

namespace twk {

std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    loadView();
    // Covers a `loadView` override that set no view.
    if (!view_) setView(std::make_shared<View>(uiBackend().mainScreen().bounds));
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_) view_->viewController_.reset();
  view_ = std::move(view);
  if (view_) view_->viewController_ = weak_from_this();
}

void ViewController::loadView() { setView(std::make_shared<View>(uiBackend().mainScreen().bounds)); }

void ViewController::didReceiveMemoryWarning() {
  if (view_ && !view_->window()) setView(nullptr);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  if (appearing == appeared_ || transition_ != Transition::None) return;
  transition_ = appearing ? Transition::Appearing : Transition::Disappearing;
  transitionAnimated_ = animated;
  if (appearing)
    viewWillAppear(animated);
  else
    viewWillDisappear(animated);
}

void ViewController::endAppearanceTransition() {
  const Transition transition = transition_;
  // Cleared before the did-event, so its handler can begin the next transition; an end without a
  // begin does nothing.
  transition_ = Transition::None;
  if (transition == Transition::Appearing) {
    appeared_ = true;
    viewDidAppear(transitionAnimated_);
  } else if (transition == Transition::Disappearing) {
    appeared_ = false;
    viewDidDisappear(transitionAnimated_);
  }
}

void ViewController::setNeedsStatusBarAppearanceUpdate() { uiBackend().statusBar().updateAppearance(*this); }

}  // namespace twk
