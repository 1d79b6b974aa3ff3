#pragma once
// Swallows long presses on the page when the configuration asks for it, by putting a
// long-press recognizer that does nothing on the view that holds the page's content:
// the first subview of the web view's first scroll view.
//
// On the desktop, the backend that mirrors the view tree in widgets realises the
// recognizer with a long-press gesture of its own (WebKitGTK: a GtkGestureLongPress in
// the capture phase that claims the press, its delay factor from the duration below)
// and keeps the web view's context menu closed. So the preferences mean:
//   SuppressesLongPressGesture  true: a press held 0.45 s never reaches the page: a touch
//                               screen's long press opens no context menu and starts no
//                               selection or drag, and the context menu (right click
//                               included) is not shown. Absent or false: no change.
//   Suppresses3DTouchGesture    with the first only: a press counts as long after
//                               0.15 s. Desktops have no pressure-sensitive touch; the
//                               shorter duration is what remains of it.
// A press may move up to 200 points and still count as long.
#include "host/plugin.hpp"
#include "platform/ui/gesture_recognizer.hpp"

#include <memory>

class TWKGestureHandler : public TWKPlugin {
 public:
  TWKGestureHandler();

  void pluginInitialize() override;
  void applyLongPressFix();
  // Long presses end here, and nothing happens.
  void handleLongPressGestures(twk::GestureRecognizer& recognizer);

  // The recognizer it added, or null when suppression is not configured.
  const std::shared_ptr<twk::LongPressGestureRecognizer>& lpgr() const { return lpgr_; }
  void setLpgr(std::shared_ptr<twk::LongPressGestureRecognizer> recognizer) { lpgr_ = std::move(recognizer); }

 private:
  std::shared_ptr<twk::LongPressGestureRecognizer> lpgr_;
};
