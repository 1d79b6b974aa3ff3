#pragma once
// Helpers of the web end-to-end tests: turning the real main loop until something
// happened, and a window to show a web view in.
#include "platform/foundation/run_loop.hpp"
#include "platform/gtk/glib_run_loop.hpp"
#include "platform/gtk/gtk_web_view.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace twk::e2e {

// Turns the main loop until `done` holds; false after `seconds`.
inline bool waitFor(const std::function<bool()>& done, double seconds = 20) {
  return static_cast<GLibRunLoop&>(mainRunLoop()).runUntil(done, seconds);
}

// Shows the web view in a window of its own, as the program would; the window goes with the returned handle.
inline std::shared_ptr<GtkWindow> showInWindow(const std::shared_ptr<WebView>& view) {
  auto* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_default_size(window, 400, 300);
  gtk_window_set_child(window, std::static_pointer_cast<GtkWebView>(view)->widget());
  gtk_window_present(window);
  return std::shared_ptr<GtkWindow>(window, [](GtkWindow* w) {
    gtk_window_set_child(w, nullptr);
    gtk_window_destroy(w);
  });
}

}  // namespace twk::e2e
