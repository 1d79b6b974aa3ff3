#pragma once
// A page's downloads (a link with `download`, a Blob the page saves, a response the view
// cannot show) go straight into the person's download folder, under the suggested name
// made safe and never over a file already there, as browsers save them by default; the
// desktop is told with a notification once the file is complete, and the program logs
// it. No dialog: a save dialog would stop unattended runs and interrupt the application
// for what the person asked for with a click; the desktop's notification tells where the
// file went.
//
// A followed link to a `blob:` or `data:` URL is a download, never a navigation of the
// application's page: it holds what the page itself made, and in place of the
// application it would leave the person with no way back. The navigation filter, which
// decides where the application may go, is not asked.
//
// In file mode WebKit ignores `download` on links to files (each file: page is an origin
// of its own) and follows them, which takes the application away to the file. A script in
// a world of its own, which pages neither see nor reach, makes such a click a download of
// the file under the link's name.
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _WebKitNavigationAction WebKitNavigationAction;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace twk {

// Saves every download of the web views of `session` as above.
void gtkSaveDownloads(WebKitNetworkSession* session);

// Whether `action` is one the view should download rather than load.
bool gtkIsDownloadNavigation(WebKitNavigationAction* action);

// Downloads what links with `download` to files of `view`'s file: pages name; `manager`
// is the view's, which then needs `gtkAddFileLinkDownloads` after each removal of its scripts.
void gtkDownloadFileLinks(WebKitWebView* view, WebKitUserContentManager* manager);
void gtkAddFileLinkDownloads(WebKitUserContentManager* manager);

}  // namespace twk
