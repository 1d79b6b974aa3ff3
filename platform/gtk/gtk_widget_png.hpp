#pragma once
// Saving what a widget shows as a PNG file.
#include "platform/foundation/result.hpp"

#include <string>

typedef struct _GtkWidget GtkWidget;

namespace twk {

struct WidgetPNGError {
  enum class Cause {
    NotOnScreen,
    // The widget had no picture to draw at that moment (a web view between two frames of
    // an animation may have none): a later frame may have one.
    DrawsNothing,
    NotWritten,
  };
  Cause cause;
  std::string description;
};

// Draws `widget` (and everything in it) at its current size with its window's renderer
// and saves the picture to `path`; or answers why not: the widget is not shown in a
// window, drew nothing, or the file cannot be written.
Result<void, WidgetPNGError> saveWidgetAsPNG(GtkWidget* widget, const std::string& path);

}  // namespace twk
