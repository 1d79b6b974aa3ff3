#pragma once
// The application's window: the top of a view tree, showing its root view
// controller's view over its whole bounds.
#include "platform/ui/view.hpp"
#include "platform/ui/view_controller.hpp"

#include <memory>

namespace twk {

class Window : public View {
 public:
  explicit Window(Rect frame) : View(frame) {}

  const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
  // Puts the controller's view (loading it) into the window, filling it; a visible
  // window also runs the appearance events of the old and the new controller.
  void setRootViewController(std::shared_ptr<ViewController> controller);

  // Shows the window through the backend and makes it the application's key window;
  // the root controller's view loads and appears.
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  bool isVisible() const { return visible_; }
  // Hides the window; the root controller's view disappears.
  void close();

  // The window gets a new size (the user resized it, the device turned): the root
  // controller hears `viewWillTransitionToSize`, then the views resize and lay out.
  void transitionToSize(Size size, double duration = 0);

 private:
  void installRootView();
  std::shared_ptr<ViewController> rootViewController_;
  bool visible_ = false;
};

}  // namespace twk
