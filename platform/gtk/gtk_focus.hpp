#pragma once
// The keyboard of the application's window belongs to its web view, as a browser's
// window gives it to its page: from the moment the window is shown (a page that reads
// document.hasFocus() or waits for keys gets them before any click), again when a panel
// of the window that held it goes away, and again when a window of the program that was
// in front of it (a dialog, a capture screen) closes, which without a window manager
// would leave the keyboard with no window at all.
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace twk {

// Keeps the keyboard of `window` on `webView` (a widget inside it) for as long as both
// live; a later call for the same window hands it to a later web view.
void gtkKeepKeyboardOnWebView(GtkWindow* window, GtkWidget* webView);

}  // namespace twk
