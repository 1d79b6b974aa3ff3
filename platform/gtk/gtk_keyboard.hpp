#pragma once
// The on-screen keyboard on the desktop. A Linux phone's keyboard (squeekboard, Maliit)
// takes its room from the bottom of the screen, and the compositor makes the application's
// window shorter by as much; the keyboard comes up because a text field has the focus.
// So: when the window gets shorter at the same width while an editable element of the
// page has the focus, a keyboard of the lost height will show; when the window gets its
// height back (the keyboard went), the keyboard will hide.
//
// A window made shorter while nothing editable has the focus is just a smaller window.
#include "platform/ui/geometry.hpp"

#include <memory>

namespace twk {

class Window;

class GtkKeyboardWatcher : public std::enable_shared_from_this<GtkKeyboardWatcher> {
 public:
  explicit GtkKeyboardWatcher(std::weak_ptr<Window> window) : window_(std::move(window)) {}

  // The window's content has its new size (after the window's own layout).
  void windowResized(Size size);

 private:
  void postWillShow(Size size);
  void postWillHide();

  std::weak_ptr<Window> window_;
  // The window's size without a keyboard.
  Size fullSize_;
  bool shown_ = false;
  double keyboardHeight_ = 0;
  // Counts resizes, so that a late answer about the focus is not taken for the current size.
  unsigned resizes_ = 0;
};

}  // namespace twk
