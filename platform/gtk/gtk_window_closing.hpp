#pragma once
// Closing a window is first put to the page it shows, as a browser closing a tab does:
// the page's beforeunload handlers may ask the person whether to leave, and the window
// closes only once the page lets it. A page whose web process no longer answers does
// not hold its window.
#include <functional>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace twk {

// From now on a request to close `window` asks `view`'s page first; `close` runs once
// the page has let it go. A later call for the same window takes a later view.
void gtkCloseWindowThroughPage(GtkWindow* window, WebKitWebView* view, std::function<void()> close);

// Puts a request to close `window` to its page: true when the page was asked (the
// window then closes if and when the page lets it), false when the window should close
// at once (no page of its own, or one that no longer answers).
bool gtkAskPageToCloseWindow(GtkWindow* window);

}  // namespace twk
