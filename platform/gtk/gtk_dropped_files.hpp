#pragma once
// Files dragged into a web view from another program reach its page's drop events
// (dropped_files.hpp says how): the program reads a drag's files as it comes in, while
// WebKit goes on with the drag as it would, and answers the page's requests for them.
typedef struct _WebKitWebView WebKitWebView;

namespace twk {

class URLSchemeTask;

// Reads the files of every drag that comes into `view` and tells its page of them while
// the page is under the application's scheme (a file: page could not read them).
void gtkHandOverDroppedFiles(WebKitWebView* view);

// Answers `task` with a file of the latest drag when its URL names one; false, with the
// task untouched, for any other URL.
bool gtkAnswerDroppedFileRequest(URLSchemeTask& task);

}  // namespace twk
