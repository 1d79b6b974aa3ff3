/*
 * Gives a GTK widget the long presses its view asks for. syncGestureRecognizers() can be called
 * again whenever the recognizers change: it removes the controllers it added before and makes new
 * ones, leaving controllers from elsewhere alone. The list of its controllers is attached to the
 * widget. On a web view it also records whether the context menu must stay closed, which the
 * menu's handler reads when the signal comes.
 */
#include "platform/gtk/gtk_gesture_recognizers.hpp"

#include "platform/glib/glib_box.hpp"
#include "platform/ui/gesture_recognizer.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace twk {
namespace {

// The controllers this file added to a widget, so that the next sync replaces them.
constexpr const char* kControllersKey = "twk-gesture-controllers";
// Whether a web view's context menu is kept closed; the handler is connected once.
constexpr const char* kSuppressContextMenuKey = "twk-suppress-context-menu";
constexpr const char* kContextMenuHandlerKey = "twk-context-menu-handler";

using Controllers = std::vector<GtkEventController*>;

void onLongPress(GtkGestureLongPress* gesture, double, double, gpointer data) {
  // Claiming the touch cancels it for the other gestures, so the same press does not also act as a
  // tap.
  gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
  if (auto recognizer = glib::unboxed<std::weak_ptr<GestureRecognizer>>(data).lock()) recognizer->recognize();
}

gboolean onContextMenu(WebKitWebView* webView, WebKitContextMenu*, WebKitHitTestResult*, gpointer) {
  // Returning TRUE tells WebKit that the menu is dealt with and must not be shown.
  return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(webView), kSuppressContextMenuKey)) ? TRUE : FALSE;
}

int desktopLongPressMilliseconds() {
  // Stays in force when there are no settings to read, as without a display.
  int milliseconds = 500;
  if (GtkSettings* settings = gtk_settings_get_default())
    g_object_get(settings, "gtk-long-press-time", &milliseconds, nullptr);
  return milliseconds;
}

GtkEventController* longPressController(const std::shared_ptr<LongPressGestureRecognizer>& recognizer) {
  GtkGesture* gesture = gtk_gesture_long_press_new();
  // Mouse presses are left alone, so holding the button for a text selection does not recognize
  // anything.
  gtk_gesture_single_set_touch_only(GTK_GESTURE_SINGLE(gesture), TRUE);
  gtk_gesture_long_press_set_delay_factor(
      GTK_GESTURE_LONG_PRESS(gesture),
      longPressDelayFactor(recognizer->minimumPressDuration(), desktopLongPressMilliseconds()));
  // In the capture phase the gesture sees the touch before the widget's children and the widget's
  // own later-phase handling.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(gesture), GTK_PHASE_CAPTURE);
  // The handler holds the recognizer weakly, so a press after the recognizer is gone does nothing.
  glib::connect(gesture, "pressed", G_CALLBACK(onLongPress), std::weak_ptr<GestureRecognizer>(recognizer));
  return GTK_EVENT_CONTROLLER(gesture);
}

}  // namespace

double longPressDelayFactor(double seconds, int longPressMilliseconds) {
  if (longPressMilliseconds <= 0) return 1;
  // GTK takes a factor of its desktop time, from 0.5 to 2. At 500 ms, 0.5 s gives 1, while 2 s
  // gives 4 and is cut to 2, a press of one second.
  return std::clamp(seconds * 1000 / longPressMilliseconds, 0.5, 2.0);
}

void syncGestureRecognizers(GtkWidget* widget, View& view) {
  auto* installed = glib::attached<Controllers>(widget, kControllersKey);
  if (!installed) installed = &glib::attach(widget, kControllersKey, std::make_unique<Controllers>());
  // Removal drops the widget's reference, and the list holds bare pointers, so it must be emptied
  // right after.
  for (GtkEventController* controller : *installed) gtk_widget_remove_controller(widget, controller);
  installed->clear();

  bool longPresses = false;
  for (const auto& recognizer : view.gestureRecognizers()) {
    auto longPress = std::dynamic_pointer_cast<LongPressGestureRecognizer>(recognizer);
    if (!longPress) continue;
    GtkEventController* controller = longPressController(longPress);
    gtk_widget_add_controller(widget, controller);  // the widget owns it
    installed->push_back(controller);
    longPresses = true;
  }

  if (!WEBKIT_IS_WEB_VIEW(widget)) return;
  // Written on each sync, also as 0, so the menu comes back once the last long press is gone.
  g_object_set_data(G_OBJECT(widget), kSuppressContextMenuKey, GINT_TO_POINTER(longPresses ? 1 : 0));
  // The handler reads the flag itself and is never disconnected here, so connecting it again at
  // each sync would only stack up copies.
  if (!g_object_get_data(G_OBJECT(widget), kContextMenuHandlerKey)) {
    g_signal_connect(widget, "context-menu", G_CALLBACK(onContextMenu), nullptr);
    g_object_set_data(G_OBJECT(widget), kContextMenuHandlerKey, GINT_TO_POINTER(1));
  }
}

}  // namespace twk
