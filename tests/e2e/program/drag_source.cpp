// A program of another kind that people drag files from, as a file manager is: its window
// offers the files named on its command line as a drag, the way GTK programs offer files
// (a GdkFileList, which GTK hands over as text/uri-list); or, started with `--link URL`,
// a link, as a browser offers one (text/uri-list of that URL). It writes "ready" on standard
// output once its window is on screen, and "drag <n> began" and "drag <n> ended" for its
// n-th drag. It runs until it is ended.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

namespace {

struct Source {
  const char* link = nullptr;
  GSList* files = nullptr;
  int drags = 0;
};

GdkContentProvider* prepare(GtkDragSource*, double, double, Source* source) {
  if (source->link) {
    g_autoptr(GBytes) list = g_bytes_new_take(g_strdup_printf("%s\r\n", source->link), std::strlen(source->link) + 2);
    return gdk_content_provider_new_for_bytes("text/uri-list", list);
  }
  GdkFileList* list = gdk_file_list_new_from_list(source->files);
  GValue value = G_VALUE_INIT;
  g_value_init(&value, GDK_TYPE_FILE_LIST);
  g_value_take_boxed(&value, list);
  GdkContentProvider* provider = gdk_content_provider_new_for_value(&value);
  g_value_unset(&value);
  return provider;
}

void began(GtkDragSource*, GdkDrag*, Source* source) {
  std::printf("drag %d began\n", ++source->drags);
  std::fflush(stdout);
}

void ended(GtkDragSource*, GdkDrag*, gboolean, Source* source) {
  std::printf("drag %d ended\n", source->drags);
  std::fflush(stdout);
}

void mapped(GtkWidget*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init();
  Source source;
  if (argc == 3 && std::strcmp(argv[1], "--link") == 0) source.link = argv[2];
  for (int i = argc - 1; i >= 1 && !source.link; --i)
    source.files = g_slist_prepend(source.files, g_file_new_for_path(argv[i]));

  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "files to drag");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* label = gtk_label_new("drag me");
  GtkDragSource* drag = gtk_drag_source_new();
  gtk_drag_source_set_actions(drag, GDK_ACTION_COPY);
  g_signal_connect(drag, "prepare", G_CALLBACK(prepare), &source);
  g_signal_connect(drag, "drag-begin", G_CALLBACK(began), &source);
  g_signal_connect(drag, "drag-end", G_CALLBACK(ended), &source);
  gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(drag));
  gtk_window_set_child(GTK_WINDOW(window), label);
  g_signal_connect(window, "map", G_CALLBACK(mapped), nullptr);
  gtk_window_present(GTK_WINDOW(window));
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
}
