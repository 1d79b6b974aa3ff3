#pragma once
// Popovers of the view model as GtkPopovers: parented to the widget of the view they
// point at (which places them when it is laid out), closed by a click outside or Escape.
#include <functional>
#include <memory>

namespace twk {

class PopoverController;

// Shows `popover` and returns what closes it; a person's closing is reported to the
// controller. A popover whose view is not on screen is not shown (logged).
std::function<void()> presentGtkPopover(const std::shared_ptr<PopoverController>& popover);

}  // namespace twk
