#include "platform/gtk/gtk_capture_window.hpp"

namespace twk {

namespace {

GtkWindow* applicationWindow() {
  GListModel* toplevels = gtk_window_get_toplevels();
  if (g_list_model_get_n_items(toplevels) == 0) return nullptr;
  // The toplevel list keeps the window alive; the item's own reference is not needed.
  auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, 0));
  g_object_unref(window);
  return window;
}

}  // namespace

GtkWindow* makeCaptureWindow(const std::string& title, int width, int height) {
  GtkWindow* parent = applicationWindow();
  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window, title.c_str());
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_default_size(window, width, height);
  if (parent) gtk_window_set_transient_for(window, parent);
  return window;
}

}  // namespace twk
