#pragma once
// The keyboard of the application's window belongs to its web view, as a browser's
// window gives it to its page: from the moment the window is shown (a page that reads
// document.hasFocus() or waits for keys gets them before any click), and again whenever
// no widget of the window holds it, as when a panel of the window that held it goes away.
// (When a dialog of the program closes, GTK gives the window back the keyboard, and with
// it to the widget that had it.)
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace twk {

// Keeps the keyboard of `window` on `webView` (a widget inside it) for as long as both
// live; a later call for the same window hands it to a later web view.
void gtkKeepKeyboardOnWebView(GtkWindow* window, GtkWidget* webView);

}  // namespace twk
