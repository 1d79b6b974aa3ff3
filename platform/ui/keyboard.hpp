#pragma once
// The on-screen keyboard as the application hears of it: the backend posts one of the
// two notifications, with the keyboard's frames, just before the keyboard appears
// (or changes its size) and before it goes.
#include "platform/ui/geometry.hpp"

namespace twk {

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";

// The notifications' object: where the keyboard is before and after the change, in
// screen coordinates (UIKeyboardFrameBeginUserInfoKey, UIKeyboardFrameEndUserInfoKey).
struct KeyboardFrames {
  Rect frameBegin;
  Rect frameEnd;
};

}  // namespace twk
