#pragma once
// A popover: a content view in a bubble whose arrow points at a rectangle of a view. A
// person closes it by clicking outside it or pressing Escape; the program may close it
// too. The controller is the model; the UI backend shows it and reports a person's
// dismissal back through `dismissedByPerson`.
#include "platform/ui/geometry.hpp"

#include <functional>
#include <memory>

namespace twk {

class View;

// The sides the arrow may point to, as bits; the bubble sits on the opposite side.
enum PopoverArrowDirection : unsigned {
  PopoverArrowDirectionUp = 1u << 0,
  PopoverArrowDirectionDown = 1u << 1,
  PopoverArrowDirectionLeft = 1u << 2,
  PopoverArrowDirectionRight = 1u << 3,
  PopoverArrowDirectionAny = 0xfu,
};

class PopoverController : public std::enable_shared_from_this<PopoverController> {
 public:
  explicit PopoverController(std::shared_ptr<View> contentView);
  PopoverController(const PopoverController&) = delete;
  PopoverController& operator=(const PopoverController&) = delete;

  const std::shared_ptr<View>& contentView() const { return contentView_; }
  Size popoverContentSize() const { return contentSize_; }
  // The content view takes the size.
  void setPopoverContentSize(Size size);

  // Shows the popover pointing at `rect`, in `view`'s coordinates, with the arrow on one
  // of the permitted sides (none permitted: the backend's choice). Shown already: it
  // moves there.
  void presentPopoverFromRect(Rect rect, const std::shared_ptr<View>& view, unsigned arrowDirections);
  // Closes it as the program's own dismissal: the dismissal target is not told.
  void dismissPopover();
  bool isPopoverVisible() const { return static_cast<bool>(close_); }

  Rect anchorRect() const { return anchorRect_; }
  std::shared_ptr<View> anchorView() const { return anchorView_.lock(); }
  unsigned permittedArrowDirections() const { return arrowDirections_; }

  // Runs when a person has closed the popover.
  void setDidDismissTarget(std::function<void()> target) { didDismiss_ = std::move(target); }
  // The backend: a person closed it.
  void dismissedByPerson();

 private:
  std::shared_ptr<View> contentView_;
  Size contentSize_;
  Rect anchorRect_;
  std::weak_ptr<View> anchorView_;
  unsigned arrowDirections_ = 0;
  // Closes what the backend shows; empty while nothing is shown.
  std::function<void()> close_;
  std::function<void()> didDismiss_;
};

}  // namespace twk
