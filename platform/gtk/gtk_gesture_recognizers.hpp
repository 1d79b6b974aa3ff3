#pragma once
// The view model's gesture recognizers on a view's GTK widget.
//
// A long-press recognizer becomes a touch GtkGestureLongPress in the capture phase: it
// sees a touch before the widget does and, once the press has lasted long enough,
// claims it, so the widget never acts on it (a web page opens no context menu and
// starts no selection or drag from it). GTK times a long press as a factor of the
// desktop's long-press time between 0.5 and 2, so durations are held within that span,
// and it gives a press up when it moves beyond the desktop's drag threshold. On a web
// view a long-press recognizer also keeps the context menu, right click included, closed.
#include "platform/ui/view.hpp"

typedef struct _GtkWidget GtkWidget;

namespace twk {

// Gives `widget` the platform gestures of `view`'s recognizers, in place of those it
// gave it before.
void syncGestureRecognizers(GtkWidget* widget, View& view);

// The delay factor of a GTK long press lasting `seconds`, given the desktop's
// long-press time in milliseconds.
double longPressDelayFactor(double seconds, int longPressMilliseconds);

}  // namespace twk
