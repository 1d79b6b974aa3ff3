#include "platform/gtk/gtk_dropped_files.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/uuid.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/dropped_files.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "platform/web/url_scheme_handler.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <filesystem>
#include <string>
#include <vector>

namespace twk {
namespace {

bool showsApplicationPage(WebKitWebView* view) {
  auto webView = GtkWebView::wrapperOf(view);
  const char* uri = webkit_web_view_get_uri(view);
  if (!webView || !uri) return false;
  const char* scheme = g_uri_peek_scheme(uri);
  return scheme && webView->configuration().urlSchemeHandlerForURLScheme(scheme) != nullptr;
}

void tellPage(WebKitWebView* view, const std::string& statement) {
  webkit_web_view_evaluate_javascript(view, statement.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Counts the drags that came in, so that the files read for one that has been followed
// by another are not taken for the later one's.
unsigned dragsEntered = 0;

struct Reading {
  GWeakRef view;
  unsigned drag = 0;
};

void filesRead(GObject* source, GAsyncResult* result, gpointer data) {
  const auto reading = glib::takeBoxed<Reading>(data);
  const unsigned drag = reading->drag;
  g_autoptr(GtkWidget) view = GTK_WIDGET(g_weak_ref_get(&reading->view));
  g_weak_ref_clear(&reading->view);
  const GValue* value = gdk_drop_read_value_finish(GDK_DROP(source), result, nullptr);
  if (drag != dragsEntered) return;
  std::vector<std::string> paths;
  if (value) {
    GSList* files = gdk_file_list_get_files(static_cast<GdkFileList*>(g_value_get_boxed(value)));
    for (GSList* file = files; file; file = file->next) {
      if (const char* path = g_file_peek_path(G_FILE(file->data))) paths.emplace_back(path);
    }
    g_slist_free(files);
  }
  auto& dropped = DroppedFiles::shared();
  dropped.enter(randomUUIDString(), paths);
  // A link comes as a list of URLs too, which reads as files that are none.
  if (view && showsApplicationPage(WEBKIT_WEB_VIEW(view)))
    tellPage(WEBKIT_WEB_VIEW(view), droppedFilesEnterStatement(dropped.hasFiles()));
}

void dragEntered(GtkDropControllerMotion* motion, double, double, WebKitWebView* view) {
  GdkDrop* drop = gtk_drop_controller_motion_get_drop(motion);
  // Whatever comes in now, the files of an earlier drag are no longer the page's.
  ++dragsEntered;
  DroppedFiles::shared().enter(randomUUIDString(), {});
  if (!drop || !showsApplicationPage(view)) return;
  tellPage(view, droppedFilesEnterStatement(false));
  if (!gdk_content_formats_contain_gtype(gdk_drop_get_formats(drop), GDK_TYPE_FILE_LIST)) return;
  gpointer reading = glib::boxed(Reading{{}, dragsEntered});
  g_weak_ref_init(&glib::unboxed<Reading>(reading).view, view);
  gdk_drop_read_value_async(drop, GDK_TYPE_FILE_LIST, G_PRIORITY_DEFAULT, nullptr, filesRead, reading);
}

// Seen before WebKit's drop target handles a drop, so that the page has the files before
// it hears of the drop. WebKit's target is its own; a hook on its class's signal watches
// it without taking anything from it. A drop that comes before the drag's files were
// read reaches the page as WebKit gives it, with none: the page was not told of them
// (each drag that comes in forgets the files of the one before).
gboolean dropStarted(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count == 0) return TRUE;
  GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g_value_get_object(&values[0])));
  if (!WEBKIT_IS_WEB_VIEW(widget) || !GtkWebView::wrapperOf(WEBKIT_WEB_VIEW(widget))) return TRUE;
  auto* view = WEBKIT_WEB_VIEW(widget);
  auto& dropped = DroppedFiles::shared();
  if (dropped.hasFiles() && showsApplicationPage(view)) tellPage(view, droppedFilesDropStatement(dropped.drop()));
  return TRUE;
}

}  // namespace

void gtkHandOverDroppedFiles(WebKitWebView* view) {
  // A motion controller watches the drag without taking it: WebKit's own drop target
  // still gets it, and with it everything else the drag carries.
  static const bool hooked = [] {
    g_type_class_ref(GTK_TYPE_DROP_TARGET_ASYNC);  // its signals exist once its class does
    const guint drop = g_signal_lookup("drop", GTK_TYPE_DROP_TARGET_ASYNC);
    return drop != 0 && g_signal_add_emission_hook(drop, 0, dropStarted, nullptr, nullptr) != 0;
  }();
  if (!hooked) twk::log("Files dragged in from another program cannot reach the page: no drop to watch.");
  GtkEventController* motion = gtk_drop_controller_motion_new();
  g_signal_connect(motion, "enter", G_CALLBACK(dragEntered), view);
  gtk_widget_add_controller(GTK_WIDGET(view), motion);
}

void gtkAddDroppedFilesScript(WebKitUserContentManager* manager) {
  // In the page's own world: the drop events and their DataTransfer are the page's.
  WebKitUserScript* script = webkit_user_script_new(droppedFilesPageScript(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

bool gtkAnswerDroppedFileRequest(URLSchemeTask& task) {
  const Url& url = task.request().url;
  if (!DroppedFiles::isDropPath(url.percentEncodedPath())) return false;
  const auto file = DroppedFiles::shared().fileAt(url.percentEncodedPath());
  std::error_code error;
  const auto size = file ? std::filesystem::file_size(*file, error) : 0;
  // A file of an earlier drag, or one gone since, is not found: the page makes no File of it.
  const bool found = file && !error;
  URLResponse response{url, "application/octet-stream"};
  response.statusCode = found ? 200 : 404;
  response.expectedContentLength = static_cast<std::int64_t>(found ? size : 0);
  response.headerFields = {{"Content-Type", "application/octet-stream"}, {"Cache-Control", "no-store"}};
  task.didReceiveResponse(response);
  if (found && size > 0 && task.HTTPMethod() != "HEAD") task.didReceiveFile(*file, 0, size);
  task.didFinish();
  return true;
}

}  // namespace twk
