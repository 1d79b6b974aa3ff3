#include "platform/gtk/gtk_development.hpp"

#include "platform/foundation/log.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/folder_watcher.hpp"

#include <webkit/webkit.h>

#include <memory>

namespace twk {
namespace {

constexpr const char* kStartedKey = "tanwick-development";
constexpr const char* kWatcherKey = "tanwick-development-watcher";

void reload(WebKitWebView* view, const std::string& why) {
  twk::log("tanwick dev: %@; the page reloads", why);
  webkit_web_view_reload(view);
}

void addReloadShortcuts(WebKitWebView* view) {
  GtkEventController* controller = gtk_shortcut_controller_new();
  // Wherever the focus is in the window.
  gtk_shortcut_controller_set_scope(GTK_SHORTCUT_CONTROLLER(controller), GTK_SHORTCUT_SCOPE_GLOBAL);
  for (const char* keys : {"F5", "<Control>r"}) {
    GtkShortcutAction* action = gtk_callback_action_new(
        +[](GtkWidget* widget, GVariant*, gpointer) -> gboolean {
          reload(WEBKIT_WEB_VIEW(widget), "reload key");
          return TRUE;
        },
        nullptr, nullptr);
    gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(controller),
                                         gtk_shortcut_new(gtk_shortcut_trigger_parse_string(keys), action));
  }
  gtk_widget_add_controller(GTK_WIDGET(view), controller);
}

// The program's start-up lines come before the first of these, and each load's own lines
// (the page's console among them) after its line.
void markLoads(WebKitWebView* view) {
  struct Loads {
    int count = 0;
  };
  glib::connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* loading, WebKitLoadEvent event, gpointer data) {
                  if (event != WEBKIT_LOAD_COMMITTED) return;
                  const char* uri = webkit_web_view_get_uri(loading);
                  twk::log("tanwick dev: ---- page load %d: %@ ----", ++glib::unboxed<Loads>(data).count,
                           uri ? uri : "");
                }),
                Loads{});
}

}  // namespace

void startDevelopment(WebKitWebView* view, const std::string& webFolder) {
  // A view attached again (moved to another window, say) is set up already.
  if (g_object_get_data(G_OBJECT(view), kStartedKey)) return;
  g_object_set_data(G_OBJECT(view), kStartedKey, GINT_TO_POINTER(1));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  addReloadShortcuts(view);
  markLoads(view);

  auto watcher =
      FolderWatcher::watch(webFolder, kDevelopmentReloadQuietSeconds, [view](const std::set<std::string>& changed) {
        std::string names;
        for (const auto& name : changed) names += (names.empty() ? "" : ", ") + name;
        reload(view, names + " changed");
      });
  if (!watcher) {
    twk::log("tanwick dev: %@ cannot be watched (%@); F5 and Ctrl+R still reload the page", webFolder, watcher.error());
    return;
  }
  twk::log(
      "tanwick dev: the web inspector is on (right click, Inspect Element); a change under %@ or F5 / Ctrl+R "
      "reloads the page",
      webFolder);
  glib::attach(view, kWatcherKey, std::move(watcher).releaseValue());
}

}  // namespace twk
