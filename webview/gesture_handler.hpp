#pragma once
// Swallows long presses on the page when the configuration asks for it, by putting a
// long-press recognizer that does nothing on the view that holds the page's content:
// the first subview of the web view's first scroll view or, for a desktop web view,
// which has no views inside it, the web view itself.
//
// On the desktop the GTK backend realises the recognizer on the WebKitGTK view
// (platform/gtk/gtk_gesture_recognizers.hpp): a touch long press is claimed before the
// page sees it, and the web view's context menu stays closed. So the preferences mean:
//   SuppressesLongPressGesture  true: a touch held 0.45 s never reaches the page (no
//                               context menu, selection or drag starts from it), and
//                               the context menu, right click included, is not shown.
//                               Absent or false: no change.
//   Suppresses3DTouchGesture    with the first only: a touch counts as long sooner,
//                               after 0.15 s; GTK's shortest long press is half the
//                               desktop's long-press time (0.25 s by default). Desktops
//                               have no pressure-sensitive touch; the shorter duration
//                               is what remains of it.
// A long press may move up to 200 points; on the desktop GTK's drag threshold applies.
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
