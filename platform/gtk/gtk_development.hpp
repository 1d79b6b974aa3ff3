#pragma once
// `tanwick dev`: the application's web view as a developer wants it. The web inspector
// is on (right click, Inspect Element), the page's console goes to the terminal with its
// source location, F5 and Ctrl+R reload the page, and a change of a file under the web
// folder reloads it about 100 ms after the last write. A reload is the web view's own:
// the program, its plug-ins and their native state stay. Each load of the page starts
// with a line of its own ("tanwick dev: ---- page load N: URL ----"), so that the page's
// lines stand apart from the program's start-up lines.
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace twk {

// How long the web folder must be still after a change before the page reloads.
inline constexpr double kDevelopmentReloadQuietSeconds = 0.1;

// Sets `view` up for development, watching `webFolder`; what it sets up lives as long as
// the view.
void startDevelopment(WebKitWebView* view, const std::string& webFolder);

}  // namespace twk
