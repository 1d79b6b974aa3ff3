#pragma once
// What the camera and recorder windows share: a modal window over the application
// window, and their style (the camera's running time, the recorder's time strip).
#include <gtk/gtk.h>

#include <string>

namespace twk {

// A new modal window titled `title`, transient for the application window when there
// is one. Closing it emits "close-request" and leaves the window to its owner.
GtkWindow* makeCaptureWindow(const std::string& title, int width, int height);

}  // namespace twk
