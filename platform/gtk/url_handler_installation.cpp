/*
 * Writes the launcher file first and then makes it the default for each scheme, since the desktop
 * can only look up an application whose file is already in place.
 */
#include "platform/gtk/url_handler_installation.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace twk {
namespace {

std::string messageOf(const GError* error) { return error ? error->message : "unknown error"; }

}  // namespace

std::optional<std::string> installUrlHandlerEntry(const UrlHandlerEntry& entry, std::string& error) {
  g_autofree char* folder = g_build_filename(g_get_user_data_dir(), "applications", nullptr);
  const std::string path = std::string(folder) + "/" + entry.fileId;
  if (g_mkdir_with_parents(folder, 0755) != 0) {
    error = "cannot create the folder of " + path;
    return std::nullopt;
  }
  const std::string text = desktopEntryText(entry);
  g_autoptr(GError) writeError = nullptr;
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &writeError)) {
    error = messageOf(writeError);
    return std::nullopt;
  }
  // Without schemes there is no default to record, so the file alone is a success and is not
  // looked up.
  if (entry.schemes.empty()) return path;

  // Looked up by its id, so the defaults name this file rather than a copy of it.
  g_autoptr(GDesktopAppInfo) application = g_desktop_app_info_new(entry.fileId.c_str());
  if (!application) {
    error = "the desktop does not read " + path + " as an application";
    return std::nullopt;
  }
  // The first scheme that fails ends the call with its type in the error; the file and the
  // defaults recorded before it stay in place. Each round has its own GError, which must start out
  // null.
  for (const auto& scheme : entry.schemes) {
    g_autoptr(GError) defaultError = nullptr;
    const std::string type = "x-scheme-handler/" + scheme;
    if (!g_app_info_set_as_default_for_type(G_APP_INFO(application), type.c_str(), &defaultError)) {
      error = type + ": " + messageOf(defaultError);
      return std::nullopt;
    }
  }
  return path;
}

}  // namespace twk
