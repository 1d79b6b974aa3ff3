#pragma once
// Files dragged into a web view from another program reach its page's drop events
// (dropped_files.hpp says how): the program reads a drag's files as it comes in, while
// WebKit goes on with the drag as it would, hands them to the page when they are let go
// over it, and answers the page's requests for them.
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace twk {

class URLSchemeTask;

// Reads the files of every drag that comes into `view` and tells its page of them when
// they are dropped on it, while the page is under the application's scheme (a file: page
// could not read them).
void gtkHandOverDroppedFiles(WebKitWebView* view);
// The page's half of it, for the view's `manager`: added with the view's own scripts.
void gtkAddDroppedFilesScript(WebKitUserContentManager* manager);

// Answers `task` when its URL is one of dropped files: with the file while it is one of
// the latest drag's, else 404. False, with the task untouched, for any other URL.
bool gtkAnswerDroppedFileRequest(URLSchemeTask& task);

}  // namespace twk
