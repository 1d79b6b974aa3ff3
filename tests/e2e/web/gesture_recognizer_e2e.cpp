// Long-press recognizers of the view model on a real WebKitGTK view.
#include "e2e_support.hpp"
#include "platform/gtk/gtk_view_backing.hpp"
#include "platform/ui/gesture_recognizer.hpp"
#include "platform/web/web_backend.hpp"

#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <vector>

namespace {

std::shared_ptr<twk::GtkWebView> makeWebView() {
  twk::WebViewConfiguration configuration;
  return std::static_pointer_cast<twk::GtkWebView>(twk::webBackend().makeWebView(twk::Rect{}, configuration));
}

// The long presses on the widget besides the web view's own.
std::vector<GtkGestureLongPress*> addedLongPresses(GtkWidget* widget, const std::vector<GtkGestureLongPress*>& own) {
  std::vector<GtkGestureLongPress*> found;
  // The model and each item taken from it come with a reference that is released here. The
  // returned pointers are therefore borrowed from the widget and hold only while it keeps those
  // controllers.
  GListModel* controllers = gtk_widget_observe_controllers(widget);
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
    if (GTK_IS_GESTURE_LONG_PRESS(controller) &&
        std::find(own.begin(), own.end(), GTK_GESTURE_LONG_PRESS(controller)) == own.end())
      found.push_back(GTK_GESTURE_LONG_PRESS(controller));
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  return found;
}

// What the web view answers when it is about to show its context menu: true keeps it closed.
bool contextMenuKeptClosed(GtkWidget* widget) {
  // Emits the signal by hand with an empty menu and a blank hit result, so no pointer event is
  // needed; the handlers' answer lands in `handled`.
  WebKitContextMenu* menu = webkit_context_menu_new();
  auto* hit = static_cast<WebKitHitTestResult*>(g_object_new(WEBKIT_TYPE_HIT_TEST_RESULT, nullptr));
  gboolean handled = FALSE;
  g_signal_emit_by_name(widget, "context-menu", menu, hit, &handled);
  g_object_unref(hit);
  g_object_unref(menu);
  return handled;
}

// Takes the widget's long presses before and after the recognizer is added, so that only the new
// one is examined, and emits its signal directly instead of waiting out a real touch.
TEST(GestureRecognizerOnWebView, ALongPressIsClaimedFirstAndTheContextMenuStaysClosed) {
  auto view = makeWebView();
  auto backing = twk::GtkViewBacking::attach(*view, nullptr);
  GtkWidget* widget = backing->widget();
  const auto own = addedLongPresses(widget, {});  // WebKit's
  EXPECT_FALSE(contextMenuKeptClosed(widget));

  int recognized = 0;
  auto recognizer = std::make_shared<twk::LongPressGestureRecognizer>([&](twk::GestureRecognizer&) { ++recognized; });
  recognizer->setMinimumPressDuration(0.45f);
  recognizer->setAllowableMovement(200);
  view->addGestureRecognizer(recognizer);

  auto presses = addedLongPresses(widget, own);
  ASSERT_EQ(presses.size(), 1u);
  int longPressMilliseconds = 0;
  g_object_get(gtk_settings_get_default(), "gtk-long-press-time", &longPressMilliseconds, nullptr);
  // GTK takes the delay as a factor of its own setting: if that is 500 ms, 450 / 500 gives 0.9.
  // The tolerance absorbs the rounding of the float 0.45.
  EXPECT_NEAR(gtk_gesture_long_press_get_delay_factor(presses[0]), 450.0 / longPressMilliseconds, 1e-6);
  // The capture phase runs before the target and bubble phases, which puts this gesture ahead of
  // those waiting there.
  EXPECT_EQ(gtk_event_controller_get_propagation_phase(GTK_EVENT_CONTROLLER(presses[0])), GTK_PHASE_CAPTURE);
  EXPECT_TRUE(gtk_gesture_single_get_touch_only(GTK_GESTURE_SINGLE(presses[0])));
  EXPECT_TRUE(contextMenuKeptClosed(widget));

  g_signal_emit_by_name(presses[0], "pressed", 10.0, 10.0);
  EXPECT_EQ(recognized, 1);
}

// GTK keeps the delay factor between 0.5 and 2.0. With a setting of 500 ms, 150 ms would need 0.3,
// which ends up as 0.5. Nothing fires the recognizer here, so it gets a null handler.
TEST(GestureRecognizerOnWebView, AShortLongPressIsTheShortestGtkAllows) {
  auto view = makeWebView();
  auto backing = twk::GtkViewBacking::attach(*view, nullptr);
  const auto own = addedLongPresses(backing->widget(), {});
  auto recognizer = std::make_shared<twk::LongPressGestureRecognizer>(nullptr);
  recognizer->setMinimumPressDuration(0.15f);
  view->addGestureRecognizer(recognizer);
  auto presses = addedLongPresses(backing->widget(), own);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_DOUBLE_EQ(gtk_gesture_long_press_get_delay_factor(presses[0]), 0.5);
}

}  // namespace
