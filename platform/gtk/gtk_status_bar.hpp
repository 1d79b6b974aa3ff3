#pragma once
// The desktop's status bar: a strip 24 logical pixels high across the top of the
// application's window, drawn over the window's content as a phone's status bar is drawn
// over the application. It shows the time in the middle and, where UPower reports a
// battery (on the system bus), its charge on the right; both in dark text, or in light
// text for the light-content style. What is behind it is the application's: the page,
// or the status bar plug-in's coloured background view.
//
// It follows the platform's status bar model (platform/ui/status_bar.hpp): hidden while
// the model is, which includes while the window is in full-screen mode, which the strip
// reports; a click on it is a tap on the status bar.
#include "platform/ui/status_bar.hpp"

typedef struct _GtkWidget GtkWidget;

namespace twk {

// A new strip (a floating reference) following `statusBar`, which must outlive it.
GtkWidget* gtkStatusBarStripNew(StatusBar& statusBar);

}  // namespace twk
