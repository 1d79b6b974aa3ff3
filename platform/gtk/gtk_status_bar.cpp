/*
 * Builds the strip with the clock and the battery charge, and keeps it in step with the
 * `StatusBar` model. A `Strip` attached to the widget holds the state that the callbacks share: a
 * timer renews the time, UPower's property changes renew the charge, and the model's notification
 * renews visibility and text colour. In the other direction, clicks and the window's full-screen
 * state go to the model. The callbacks get a raw pointer to the `Strip`, so each source of them
 * has to be cut off before it is freed. All of it runs on GTK's main loop.
 */
#include "platform/gtk/gtk_status_bar.hpp"

#include "platform/foundation/notification_center.hpp"
#include "platform/glib/glib_box.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <memory>
#include <string>

namespace twk {
namespace {

constexpr const char* kStyleSheet =
    ".tanwick-status-bar { background: none; padding: 0 10px; }\n"
    ".tanwick-status-bar label { color: #000000; font-size: 12px; font-weight: bold; }\n"
    ".tanwick-status-bar.light-content label { color: #ffffff; }\n";
constexpr unsigned kClockIntervalSeconds = 1;

// What a strip holds besides its widgets; freed with the strip.
struct Strip {
  // Not owned; the model has to outlive the strip.
  StatusBar* statusBar = nullptr;
  GtkWidget* widget = nullptr;
  GtkWidget* time = nullptr;
  GtkWidget* battery = nullptr;
  Observation appearance;
  unsigned clock = 0;
  // The window's surface, set only between "realize" and "unrealize".
  GdkSurface* surface = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  GDBusProxy* upower = nullptr;

  ~Strip() {
    if (clock) g_source_remove(clock);
    // A proxy still being made holds a pointer to this strip. Once cancelled, its finish call
    // gives null, and the callback returns before it touches that pointer.
    g_cancellable_cancel(cancellable);
    g_clear_object(&cancellable);
    // Another holder of a reference could keep the proxy alive, so its handler is removed, not
    // just our reference dropped.
    if (upower) g_signal_handlers_disconnect_by_data(upower, this);
    g_clear_object(&upower);
  }

  void showAppearance() {
    gtk_widget_set_visible(widget, !statusBar->isHidden());
    if (statusBar->style() == StatusBarStyle::LightContent) {
      gtk_widget_add_css_class(widget, "light-content");
    } else {
      gtk_widget_remove_css_class(widget, "light-content");
    }
  }

  void showTime() {
    g_autoptr(GDateTime) now = g_date_time_new_now_local();
    g_autofree char* text = g_date_time_format(now, "%H:%M");
    // Only a new text redraws the strip.
    if (g_strcmp0(gtk_label_get_text(GTK_LABEL(time)), text) != 0) gtk_label_set_text(GTK_LABEL(time), text);
  }

  void showBattery() {
    // Stays empty, which blanks the label, without a proxy, without a battery present or when a
    // property is missing or of another type. A charge of 87.5 is rounded to "88%".
    std::string text;
    g_autoptr(GVariant) present = upower ? g_dbus_proxy_get_cached_property(upower, "IsPresent") : nullptr;
    g_autoptr(GVariant) percentage = upower ? g_dbus_proxy_get_cached_property(upower, "Percentage") : nullptr;
    if (present && percentage && g_variant_is_of_type(present, G_VARIANT_TYPE_BOOLEAN) &&
        g_variant_get_boolean(present) && g_variant_is_of_type(percentage, G_VARIANT_TYPE_DOUBLE)) {
      text = std::to_string(static_cast<int>(std::lround(g_variant_get_double(percentage)))) + "%";
    }
    gtk_label_set_text(GTK_LABEL(battery), text.c_str());
  }

  // Without a surface, or with one that is no toplevel, the window counts as not in full-screen
  // mode.
  void followFullscreen() {
    statusBar->setWindowFullscreen(surface && GDK_IS_TOPLEVEL(surface) &&
                                   (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_FULLSCREEN));
  }
};

// Only for widgets from `gtkStatusBarStripNew`: the attached pointer is dereferenced unchecked.
Strip& stripOf(GtkWidget* widget) { return *glib::attached<Strip>(widget, "tanwick-strip"); }

void installStyleSheet() {
  // The provider serves the whole display, so one is enough for all strips. Without a display the
  // flag stays false, and the next strip tries again.
  static bool installed = false;
  GdkDisplay* display = gdk_display_get_default();
  if (installed || !display) return;
  installed = true;
  g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kStyleSheet, -1);
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The battery, when the system bus has UPower; without it the strip shows none.
void watchBattery(Strip& strip) {
  g_dbus_proxy_new_for_bus(
      G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr, "org.freedesktop.UPower",
      "/org/freedesktop/UPower/devices/DisplayDevice", "org.freedesktop.UPower.Device", strip.cancellable,
      [](GObject*, GAsyncResult* result, gpointer data) {
        // The result comes first: `data` may point to a freed strip unless a proxy came back.
        GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, nullptr);
        if (!proxy) return;  // no system bus, or cancelled with the strip
        auto* strip = static_cast<Strip*>(data);
        strip->upower = proxy;
        g_signal_connect(proxy, "g-properties-changed",
                         G_CALLBACK(+[](GDBusProxy*, GVariant*, GStrv, Strip* strip) { strip->showBattery(); }), strip);
        // The proxy loads its properties while it is made and sends no change signal for them, so
        // the first charge is shown here.
        strip->showBattery();
      },
      &strip);
}

void realized(GtkWidget* widget, gpointer) {
  auto& strip = stripOf(widget);
  // The surface exists only once the widget is realized, so it cannot be connected to when the
  // strip is built.
  strip.surface = gtk_native_get_surface(gtk_widget_get_native(widget));
  g_signal_connect(strip.surface, "notify::state",
                   G_CALLBACK(+[](GdkSurface*, GParamSpec*, Strip* strip) { strip->followFullscreen(); }), &strip);
  // The window may be in full-screen mode already, and the signal tells only of later changes.
  strip.followFullscreen();
}

void unrealized(GtkWidget* widget, gpointer) {
  auto& strip = stripOf(widget);
  // The destructor leaves the surface alone, so its handler, which holds the strip's pointer, has
  // to go here.
  if (strip.surface) g_signal_handlers_disconnect_by_data(strip.surface, &strip);
  strip.surface = nullptr;
}

}  // namespace

GtkWidget* gtkStatusBarStripNew(StatusBar& statusBar) {
  installStyleSheet();
  auto owned = std::make_unique<Strip>();
  // Stays valid after `owned` is moved into the widget below, as the object itself does not move.
  Strip* strip = owned.get();
  strip->statusBar = &statusBar;
  strip->widget = gtk_center_box_new();
  strip->time = gtk_label_new("");
  strip->battery = gtk_label_new("");
  gtk_center_box_set_center_widget(GTK_CENTER_BOX(strip->widget), strip->time);
  gtk_center_box_set_end_widget(GTK_CENTER_BOX(strip->widget), strip->battery);
  gtk_widget_add_css_class(strip->widget, "tanwick-status-bar");
  gtk_widget_set_size_request(strip->widget, -1, static_cast<int>(StatusBar::kHeight));
  // In an overlay, this puts the strip at the top edge, and the fill below stretches it across the
  // full width.
  gtk_widget_set_valign(strip->widget, GTK_ALIGN_START);
  gtk_widget_set_halign(strip->widget, GTK_ALIGN_FILL);
  // Has to come before the widget is realized, since `realized` looks the strip up through this
  // attachment.
  glib::attach(strip->widget, "tanwick-strip", std::move(owned));

  GtkGesture* click = gtk_gesture_click_new();
  g_signal_connect(click, "released",
                   G_CALLBACK(+[](GtkGestureClick*, int, double, double, Strip* strip) { strip->statusBar->tap(); }),
                   strip);
  gtk_widget_add_controller(strip->widget, GTK_EVENT_CONTROLLER(click));
  g_signal_connect(strip->widget, "realize", G_CALLBACK(realized), nullptr);
  g_signal_connect(strip->widget, "unrealize", G_CALLBACK(unrealized), nullptr);

  strip->appearance = NotificationCenter::defaultCenter().addObserver(
      StatusBarAppearanceDidChangeNotification, &statusBar, [strip](const Notification&) { strip->showAppearance(); });
  strip->clock = g_timeout_add_seconds(
      kClockIntervalSeconds,
      +[](gpointer data) -> gboolean {
        static_cast<Strip*>(data)->showTime();
        return G_SOURCE_CONTINUE;
      },
      strip);
  // The timer first fires after a second and the observer hears only of later changes, so both are
  // shown once now.
  strip->showTime();
  strip->showAppearance();
  watchBattery(*strip);
  return strip->widget;
}

}  // namespace twk
