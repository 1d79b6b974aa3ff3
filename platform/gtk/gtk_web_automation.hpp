#pragma once
// `--automation`: the program as a browser that WebKit's WebDriver (WebKitWebDriver) can
// drive. Only this command-line option turns it on, so no page can: then the first web
// context allows automation, and when a driver starts a session and asks for a browsing
// context, it gets the application's own web view, which was made controlled by
// automation (WebKit lets a session drive no other).
//
// The driver starts the program itself, from the capabilities of its new session:
//   {"webkitgtk:browserOptions": {"binary": "/usr/bin/tanwick",
//                                 "args": ["run", "DIR", "--automation"]}}
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace twk {

// Called once at start, before any web view exists, when the option was given; the
// driver learns the program's version ("6.1.1").
void enableWebAutomation(const std::string& programVersion);
bool webAutomationEnabled();

// For the backend's web contexts: the first allows automation when it is enabled.
void allowWebAutomation(WebKitWebContext* context);

// The application's web view, handed to the driver's session when it asks for a
// browsing context (the first one offered; later ones are windows of the page).
void offerWebViewToAutomation(WebKitWebView* view);

}  // namespace twk
