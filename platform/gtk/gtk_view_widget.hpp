#pragma once
// The widget of a plain view. It paints the view's background colour and puts its
// children exactly where the view model puts their views (at their on-screen frames):
// the model lays out, GTK only draws and delivers input. Its minimum size is zero, so
// a window holding it can always be made smaller.
#include "platform/ui/geometry.hpp"

#include <functional>
#include <memory>

typedef struct _GtkWidget GtkWidget;

namespace twk {

class View;

// A new widget showing `view` (a floating reference, like every new GTK widget).
GtkWidget* gtkViewWidgetNew(const std::shared_ptr<View>& view);

// Tells `sizeChanged` (on the main thread, during GTK's layout) each time the widget
// gets a new size: how the window's root widget reports the window being resized.
void gtkViewWidgetOnSizeChanged(GtkWidget* widget, std::function<void(Size size)> sizeChanged);

// The view a widget shows, for any widget a view backing made or adopted; null otherwise.
std::shared_ptr<View> gtkWidgetView(GtkWidget* widget);
void gtkWidgetSetView(GtkWidget* widget, const std::shared_ptr<View>& view);

}  // namespace twk
