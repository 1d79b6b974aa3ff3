#pragma once
// What a person debugging a blank page needs to hear and WebKit does not say: a page
// loaded from a file: URL whose module scripts WebKit refused, without a word in the
// console, is logged with the reason and the remedy.
typedef struct _WebKitWebView WebKitWebView;

namespace twk {

// Watches the pages `view` loads for as long as it lives.
void gtkDiagnosePages(WebKitWebView* view);

}  // namespace twk
