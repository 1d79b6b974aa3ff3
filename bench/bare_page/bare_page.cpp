// A WebKitGTK view and nothing else, in an 800x600 window: what memory_bench weighs the
// program against. Loads the file: page it is given, its folder granted to the web
// process's sandbox as the program grants its bundle's, and says "memory page loaded" when
// the load has finished, as the page's console does in the program.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>

int main(int argc, char** argv) {
  char* page = argc == 2 ? g_filename_from_uri(argv[1], nullptr, nullptr) : nullptr;
  if (!page) {
    std::fprintf(stderr, "usage: %s FILE-URL\n", argv[0]);
    return 2;
  }
  gtk_init();
  char* folder = g_path_get_dirname(page);
  webkit_web_context_add_path_to_sandbox(webkit_web_context_get_default(), folder, TRUE);
  g_free(folder);
  g_free(page);
  WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr));
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  gtk_window_present(GTK_WINDOW(window));
  g_signal_connect(view, "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer) {
                     std::fprintf(stderr, "The page %s did not load: %s\n", uri, error->message);
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_FINISHED) std::fputs("memory page loaded\n", stderr);
                   }),
                   nullptr);
  webkit_web_view_load_uri(view, argv[1]);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  g_object_unref(session);
  return 0;
}
