#pragma once
// The status bar: the strip at the top of the window that shows the time and the
// battery, over the application's content. The application asks for it hidden or shown
// and for dark or light content; a window in full-screen mode hides it, as phones hide
// theirs. The backend draws it (the desktop: 24 logical pixels high, the window's width)
// and reports taps on it.
//
// Two regimes decide who asks: with view-controller-based appearance the application's
// root controller answers `prefersStatusBarHidden` / `preferredStatusBarStyle` whenever
// it calls `setNeedsStatusBarAppearanceUpdate`; otherwise the application sets the
// bar directly with `setHidden` / `setStyle`.
#include "platform/ui/geometry.hpp"
#include "platform/ui/orientation.hpp"

namespace twk {

class View;
class ViewController;

enum class StatusBarStyle : int { Default = 0, LightContent = 1 };

// Posted when the bar's frame changes (it was hidden or shown).
inline constexpr const char* UIApplicationDidChangeStatusBarFrameNotification =
    "UIApplicationDidChangeStatusBarFrameNotification";
// Posted when the bar's hidden state changes, with the new state (bool) as object: what
// an observer of the application's statusBarHidden property hears.
inline constexpr const char* StatusBarHiddenDidChangeNotification = "StatusBarHiddenDidChangeNotification";
// Posted after every change the backend must draw (hidden state, style).
inline constexpr const char* StatusBarAppearanceDidChangeNotification = "StatusBarAppearanceDidChangeNotification";

class StatusBar {
 public:
  // The height of the strip, in logical pixels.
  static constexpr double kHeight = 24;

  // Hidden when the application asked so or while the window is in full-screen mode.
  bool isHidden() const { return hiddenRequested_ || windowFullscreen_; }
  void setHidden(bool hidden);
  StatusBarStyle style() const { return style_; }
  void setStyle(StatusBarStyle style);
  // Takes the controller's answers (view-controller-based appearance).
  void updateAppearance(const ViewController& controller);

  bool isWindowFullscreen() const { return windowFullscreen_; }
  void setWindowFullscreen(bool fullscreen);
  InterfaceOrientation orientation() const { return orientation_; }
  void setOrientation(InterfaceOrientation orientation) { orientation_ = orientation; }

  // In window coordinates: the top strip of the key window (of the main screen without
  // one) while shown, the empty rectangle while hidden.
  Rect frame() const;

  // The user tapped the bar: offered to the one visible scroll view of the key window
  // that scrolls to the top; with none, or more than one, nothing happens.
  void tap();

 private:
  void changed(bool wasHidden);

  bool hiddenRequested_ = false;
  bool windowFullscreen_ = false;
  StatusBarStyle style_ = StatusBarStyle::Default;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
};

// How far the visible status bar reaches into `view` from its top: the view's top
// safe-area inset.
double safeAreaTopInset(const View& view);

}  // namespace twk
