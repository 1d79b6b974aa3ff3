#pragma once
// View controllers: own a view (loaded on first use) and hear its life-cycle events.
#include "platform/ui/geometry.hpp"
#include "platform/ui/orientation.hpp"
#include "platform/ui/status_bar.hpp"
#include "platform/ui/view.hpp"

#include <memory>

namespace twk {

// What a view controller learns about a change of its view's size.
struct TransitionCoordinator {
  double transitionDuration = 0;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController() = default;
  virtual ~ViewController() = default;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The view, loaded first when needed (`loadView`, then `viewDidLoad`). The controller
  // must be owned by a shared_ptr by then.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return static_cast<bool>(view_); }
  void setView(std::shared_ptr<View> view);

  // Creates the view: the base makes a plain view with the main screen's bounds.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void viewWillTransitionToSize(Size /*size*/, const TransitionCoordinator& /*coordinator*/) {}
  // The base releases a loaded view that is in no window (it loads again when next
  // asked for); a view on screen stays.
  virtual void didReceiveMemoryWarning();

  virtual InterfaceOrientationMask supportedInterfaceOrientations() const {
    return kInterfaceOrientationMaskAllButUpsideDown;
  }
  virtual bool shouldAutorotate() const { return true; }

  // The controller's wishes for the status bar, taken when it asks for an update (with
  // view-controller-based status bar appearance).
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  void setNeedsStatusBarAppearanceUpdate();

  bool isAppearing() const { return appeared_; }
  // The window drives these: the will-event at once, the did-event with `end...`.
  // Repeated requests for the state the controller is already in are ignored.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();

 private:
  std::shared_ptr<View> view_;
  bool appeared_ = false;
  enum class Transition { None, Appearing, Disappearing } transition_ = Transition::None;
  bool transitionAnimated_ = false;
};

}  // namespace twk
