#include "platform/gtk/gtk_downloads.hpp"

#include "platform/foundation/log.hpp"
#include "platform/gtk/download_destination.hpp"

#include <webkit/webkit.h>

#include <filesystem>
#include <string>

namespace twk {
namespace {

constexpr const char* kSuggestedNameKey = "tanwick-suggested-name";
constexpr const char* kFileLinkWorld = "tanwick-downloads";
constexpr const char* kFileLinkChannel = "tanwickFileDownload";
// Last in the click's path, so that a page that handles the click itself keeps it.
constexpr const char* kFileLinkScript = R"((function () {
  if (location.protocol !== 'file:') return;
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || !event.target || !event.target.closest) return;
    var link = event.target.closest('a[download]');
    if (!link || !/^file:/i.test(link.href)) return;
    event.preventDefault();
    window.webkit.messageHandlers.tanwickFileDownload.postMessage(
        {url: link.href, name: link.getAttribute('download')});
  });
})();)";

void fileLinkClicked(WebKitUserContentManager*, JSCValue* message, WebKitWebView* view) {
  if (!jsc_value_is_object(message)) return;
  g_autoptr(JSCValue) url = jsc_value_object_get_property(message, "url");
  g_autoptr(JSCValue) name = jsc_value_object_get_property(message, "name");
  if (!jsc_value_is_string(url)) return;
  g_autofree char* uri = jsc_value_to_string(url);
  g_autoptr(WebKitDownload) download = webkit_web_view_download_uri(view, uri);
  g_autofree char* wanted = jsc_value_is_string(name) ? jsc_value_to_string(name) : nullptr;
  // An empty `download` keeps the file's own name.
  if (download && wanted && *wanted)
    g_object_set_data_full(G_OBJECT(download), kSuggestedNameKey, g_strdup(wanted), g_free);
}

// Tells the desktop's notification service, if there is one, that `name` was saved.
void notifySaved(const std::string& name) {
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        g_autofree char* name = static_cast<char*>(data);
        g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, nullptr);
        if (!bus) return;
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string("transfer.complete"));
        const char* noActions[] = {nullptr};
        g_dbus_connection_call(
            bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
            "Notify",
            g_variant_new("(susss^asa{sv}i)", g_get_application_name() ? g_get_application_name() : "", 0u,
                          "folder-download", "Download complete", name, noActions, &hints, -1),
            nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
      },
      g_strdup(name.c_str()));
}

gboolean decideDestination(WebKitDownload* download, const char* suggested, gpointer) {
  const std::string folder = downloadFolder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (const auto* wanted = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kSuggestedNameKey)))
    suggested = wanted;
  const std::string path =
      uniqueDownloadPath(folder, sanitizedDownloadName(suggested ? suggested : ""), [](const std::string& candidate) {
        std::error_code ignored;
        return std::filesystem::exists(candidate, ignored);
      });
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
  return TRUE;
}

void failed(WebKitDownload* download, GError* error, gpointer) {
  // WebKit ends a failed download as finished too; the mark tells the two apart.
  g_object_set_data(G_OBJECT(download), "tanwick-download-failed", GINT_TO_POINTER(1));
  const char* destination = webkit_download_get_destination(download);
  twk::log("The download %@ failed: %@", std::string(destination ? destination : "(no file yet)"),
           std::string(error && error->message ? error->message : ""));
}

void finished(WebKitDownload* download, gpointer) {
  if (g_object_get_data(G_OBJECT(download), "tanwick-download-failed")) return;
  const char* destination = webkit_download_get_destination(download);
  if (!destination) return;
  twk::log("Saved the download %@", std::string(destination));
  notifySaved(std::filesystem::path(destination).filename().string());
}

void downloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decideDestination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(finished), nullptr);
}

}  // namespace

void gtkSaveDownloads(WebKitNetworkSession* session) {
  g_signal_connect(session, "download-started", G_CALLBACK(downloadStarted), nullptr);
}

bool gtkIsDownloadNavigation(WebKitNavigationAction* action) {
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) return false;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri && (g_str_has_prefix(uri, "blob:") || g_str_has_prefix(uri, "data:"));
}

void gtkDownloadFileLinks(WebKitWebView* view, WebKitUserContentManager* manager) {
  webkit_user_content_manager_register_script_message_handler(manager, kFileLinkChannel, kFileLinkWorld);
  // Gone with the view, which the manager may outlive.
  g_signal_connect_object(manager, (std::string("script-message-received::") + kFileLinkChannel).c_str(),
                          G_CALLBACK(fileLinkClicked), view, GConnectFlags(0));
  gtkAddFileLinkDownloads(manager);
}

void gtkAddFileLinkDownloads(WebKitUserContentManager* manager) {
  WebKitUserScript* script =
      webkit_user_script_new_for_world(kFileLinkScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kFileLinkWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace twk
