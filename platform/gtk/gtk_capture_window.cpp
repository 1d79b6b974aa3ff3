/*
 * Builds the modal windows that the capture screens fill. Making one installs the shared style,
 * looks for a parent among the toplevels and ties the new window to it; content, presenting and
 * closing are left to the caller.
 */
#include "platform/gtk/gtk_capture_window.hpp"

namespace twk {

namespace {

constexpr const char* kStyle =
    ".tanwick-camera-time { background-color: rgba(0, 0, 0, 0.6); color: white; padding: 4px 12px;"
    " border-radius: 6px; font-size: 18px; font-feature-settings: \"tnum\"; }"
    ".tanwick-recorder-strip { background-color: #3a3a3a; padding: 12px; }"
    ".tanwick-recorder-strip.recording { background-color: #c62828; }"
    ".tanwick-recorder-strip label { color: white; font-size: 24px; font-feature-settings: \"tnum\"; }";

void installStyle() {
  // The style is added to the display, not to a window, so one addition serves later windows too.
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kStyle, -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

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
  installStyle();
  // Looked up before the new window is made: that window joins the toplevel list itself and, with
  // no other there, would be found as its own parent.
  GtkWindow* parent = applicationWindow();
  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window, title.c_str());
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_default_size(window, width, height);
  if (parent) gtk_window_set_transient_for(window, parent);
  return window;
}

}  // namespace twk
