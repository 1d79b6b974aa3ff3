/*
 * Keeps a window's visibility, its root controller's view and that controller's appearance events
 * in step. Views are installed only while the window is visible; a controller set earlier waits
 * for makeKeyAndVisible. Begin and end appearance calls come in pairs around the change they
 * announce.
 */
#include "platform/ui/window.hpp"

#include "platform/ui/application.hpp"
#include "platform/ui/ui_backend.hpp"

namespace twk {

void Window::installRootView() {
  if (!rootViewController_) return;
  auto view = rootViewController_->view();
  view->setFrame(bounds());
  view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  addSubview(view);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == rootViewController_) return;
  auto old = std::move(rootViewController_);
  if (old && visible_) old->beginAppearanceTransition(false, false);
  // Asking for view() would load it, so a view that was never loaded is left alone.
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  if (old && visible_) old->endAppearanceTransition();
  rootViewController_ = std::move(controller);
  if (!visible_) return;
  if (rootViewController_) rootViewController_->beginAppearanceTransition(true, false);
  installRootView();
  if (rootViewController_) rootViewController_->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
  // Needs the window to be owned by a shared_ptr already.
  auto self = std::static_pointer_cast<Window>(shared_from_this());
  // Comes before the visibility check, so a window already on screen can still become key.
  if (auto app = Application::shared()) app->setKeyWindow(self);
  if (visible_) return;
  visible_ = true;
  setHidden(false);
  installRootView();
  if (rootViewController_) rootViewController_->beginAppearanceTransition(true, false);
  uiBackend().presentWindow(*this);
  if (rootViewController_) rootViewController_->endAppearanceTransition();
}

bool Window::isKeyWindow() const {
  auto app = Application::shared();
  return app && app->keyWindow().get() == this;
}

void Window::close() {
  if (!visible_) return;
  if (rootViewController_) rootViewController_->beginAppearanceTransition(false, false);
  visible_ = false;
  setHidden(true);
  if (rootViewController_) rootViewController_->endAppearanceTransition();
}

void Window::transitionToSize(Size size, double duration) {
  if (size == frame().size) return;
  // The controller hears of the new size while the window still has its old frame.
  if (rootViewController_) rootViewController_->viewWillTransitionToSize(size, TransitionCoordinator{duration});
  setFrame({frame().origin, size});
}

}  // namespace twk
