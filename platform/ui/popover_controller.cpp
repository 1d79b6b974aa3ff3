/*
 * Shows and closes a popover through the UI backend, whose closing function is held in close_ and
 * also marks the popover as visible. Each close empties close_ before calling it, so a call made
 * back into the controller meanwhile finds nothing left to close.
 */
#include "platform/ui/popover_controller.hpp"

#include "platform/ui/ui_backend.hpp"
#include "platform/ui/view.hpp"

namespace twk {

// `contentView` must not be null. The size is read from the member because the parameter has been
// moved from.
PopoverController::PopoverController(std::shared_ptr<View> contentView)
    : contentView_(std::move(contentView)), contentSize_(contentView_->frame().size) {}

void PopoverController::setPopoverContentSize(Size size) {
  contentSize_ = size;
  contentView_->setFrame({{0, 0}, size});
}

void PopoverController::presentPopoverFromRect(Rect rect, const std::shared_ptr<View>& view, unsigned arrowDirections) {
  if (close_) std::exchange(close_, nullptr)();
  anchorRect_ = rect;
  anchorView_ = view;
  arrowDirections_ = arrowDirections;
  // The backend receives only the controller, so the anchor and directions must be set by now;
  // shared_from_this needs a shared_ptr to own the controller.
  close_ = uiBackend().presentPopover(shared_from_this());
}

void PopoverController::dismissPopover() {
  if (close_) std::exchange(close_, nullptr)();
}

void PopoverController::dismissedByPerson() {
  // A report that arrives after the popover was closed is ignored, and the dismissal target does
  // not run.
  if (!close_) return;
  std::exchange(close_, nullptr)();
  if (didDismiss_) didDismiss_();
}

}  // namespace twk
