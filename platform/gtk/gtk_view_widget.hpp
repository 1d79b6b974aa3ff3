#pragma once
// The widget of a plain view. It paints the view's background colour (and an image
// view's picture), the shadows of its children, and puts its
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

// A view transition of the widget's view began: the widget keeps a picture of what it
// shows now (its children placed where the model has them) and draws the transition from
// it on every frame. Ended: it forgets the picture. A change of the widget's size forgets
// it too, and the live content shows at once.
void gtkViewWidgetBeginTransition(GtkWidget* widget);
void gtkViewWidgetEndTransition(GtkWidget* widget);

// The view a widget shows, for any widget a view backing made or adopted; null otherwise.
std::shared_ptr<View> gtkWidgetView(GtkWidget* widget);
void gtkWidgetSetView(GtkWidget* widget, const std::shared_ptr<View>& view);

}  // namespace twk
