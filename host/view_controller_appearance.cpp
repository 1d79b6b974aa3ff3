// View events passed on to the plug-ins as notifications, and the orientations the
// host accepts.
#include "host/interface_orientations.hpp"
#include "host/notifications.hpp"
#include "host/view_controller.hpp"

#include <algorithm>

namespace {

// Observers run before this returns. The object stays empty unless the event carries a value, as
// the size transition does.
void post(const char* name, std::any object = {}) {
  twk::NotificationCenter::defaultCenter().post(name, nullptr, std::move(object));
}

}  // namespace

// The platform's own handling runs first, so plug-ins hear of the event after the base class has
// dealt with it. The other view events here keep the same order.
void TWKViewController::viewWillAppear(bool animated) {
  twk::ViewController::viewWillAppear(animated);
  post(TWKViewWillAppearNotification);
}

void TWKViewController::viewDidAppear(bool animated) {
  twk::ViewController::viewDidAppear(animated);
  post(TWKViewDidAppearNotification);
}

void TWKViewController::viewWillDisappear(bool animated) {
  twk::ViewController::viewWillDisappear(animated);
  post(TWKViewWillDisappearNotification);
}

void TWKViewController::viewDidDisappear(bool animated) {
  twk::ViewController::viewDidDisappear(animated);
  post(TWKViewDidDisappearNotification);
}

void TWKViewController::viewWillLayoutSubviews() {
  twk::ViewController::viewWillLayoutSubviews();
  post(TWKViewWillLayoutSubviewsNotification);
}

void TWKViewController::viewDidLayoutSubviews() {
  twk::ViewController::viewDidLayoutSubviews();
  post(TWKViewDidLayoutSubviewsNotification);
}

void TWKViewController::viewWillTransitionToSize(twk::Size size, const twk::TransitionCoordinator& coordinator) {
  twk::ViewController::viewWillTransitionToSize(size, coordinator);
  // The new size travels as a twk::Size, and observers must cast to exactly that type to read it.
  post(TWKViewWillTransitionToSizeNotification, size);
}

// With the initial list {1}, orientation 1 is accepted and 3 is not; an empty list accepts none.
bool TWKViewController::supportsOrientation(int orientation) const {
  return std::find(supportedOrientations_.begin(), supportedOrientations_.end(), orientation) !=
         supportedOrientations_.end();
}

twk::InterfaceOrientationMask TWKViewController::supportedInterfaceOrientations() const {
  // Worked out from the list at each call, so a changed list counts from the next query.
  return supportedInterfaceOrientationsMask(supportedOrientations_);
}
