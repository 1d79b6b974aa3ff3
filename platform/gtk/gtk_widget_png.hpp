#pragma once
// Saving what a widget shows as a PNG file.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace twk {

// The reason given when the widget had no picture to draw at that moment (a web view
// between two frames of an animation may have none): a later frame may have one.
inline constexpr const char* kWidgetDrawsNothing = "the window draws nothing";

// Draws `widget` (and everything in it) at its current size with its window's renderer
// and saves the picture to `path`. False, with the reason in `error`, when the widget
// is not shown in a window or the file cannot be written.
bool saveWidgetAsPNG(GtkWidget* widget, const std::string& path, std::string& error);

}  // namespace twk
