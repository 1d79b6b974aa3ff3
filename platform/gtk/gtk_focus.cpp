#include "platform/gtk/gtk_focus.hpp"

#include "platform/glib/glib_box.hpp"

#include <gtk/gtk.h>

#include <memory>

namespace twk {
namespace {

constexpr const char* kKeeperKey = "tanwick-keyboard-keeper";

class KeyboardKeeper {
 public:
  KeyboardKeeper(GtkWindow* window, GtkWidget* webView) : window_(window) {
    g_weak_ref_init(&webView_, webView);
    g_signal_connect(window, "notify::focus-widget", G_CALLBACK(focusChanged), this);
    g_signal_connect(window, "notify::is-active", G_CALLBACK(focusChanged), this);
    g_signal_connect(webView, "map", G_CALLBACK(webViewMapped), this);
  }
  ~KeyboardKeeper() {
    g_signal_handlers_disconnect_by_data(window_, this);
    if (GtkWidget* webView = heldWebView()) {
      g_signal_handlers_disconnect_by_data(webView, this);
      g_object_unref(webView);
    }
    g_weak_ref_clear(&webView_);
  }
  KeyboardKeeper(const KeyboardKeeper&) = delete;
  KeyboardKeeper& operator=(const KeyboardKeeper&) = delete;

  // Gives the web view the keyboard unless another widget of the window has it.
  void giveKeyboard() {
    GtkWidget* webView = heldWebView();
    if (!webView) return;
    if (!gtk_window_get_focus(window_) && gtk_widget_get_root(webView) == GTK_ROOT(window_))
      gtk_widget_grab_focus(webView);
    g_object_unref(webView);
  }

 private:
  // A new reference to the web view, or null once it has gone.
  GtkWidget* heldWebView() { return GTK_WIDGET(g_weak_ref_get(&webView_)); }

  static void focusChanged(GtkWindow*, GParamSpec*, KeyboardKeeper* self) { self->giveKeyboard(); }
  static void webViewMapped(GtkWidget*, KeyboardKeeper* self) { self->giveKeyboard(); }

  GtkWindow* window_;
  GWeakRef webView_;
};

}  // namespace

void gtkKeepKeyboardOnWebView(GtkWindow* window, GtkWidget* webView) {
  glib::attach(window, kKeeperKey, std::make_unique<KeyboardKeeper>(window, webView)).giveKeyboard();
}

}  // namespace twk
