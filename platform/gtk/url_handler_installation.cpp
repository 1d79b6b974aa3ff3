#include "platform/gtk/url_handler_installation.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace twk {
namespace {

std::string takeMessage(GError* error) {
  std::string message = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return message;
}

}  // namespace

std::optional<std::string> installUrlHandlerEntry(const UrlHandlerEntry& entry, std::string& error) {
  char* folder = g_build_filename(g_get_user_data_dir(), "applications", nullptr);
  const std::string path = std::string(folder) + "/" + entry.fileId;
  const bool folderMade = g_mkdir_with_parents(folder, 0755) == 0;
  g_free(folder);
  if (!folderMade) {
    error = "cannot create the folder of " + path;
    return std::nullopt;
  }
  const std::string text = desktopEntryText(entry);
  GError* writeError = nullptr;
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &writeError)) {
    error = takeMessage(writeError);
    return std::nullopt;
  }
  if (entry.schemes.empty()) return path;

  // Looked up by its id, so the defaults name this file rather than a copy of it.
  GDesktopAppInfo* application = g_desktop_app_info_new(entry.fileId.c_str());
  if (!application) {
    error = "the desktop does not read " + path + " as an application";
    return std::nullopt;
  }
  for (const auto& scheme : entry.schemes) {
    GError* defaultError = nullptr;
    const std::string type = "x-scheme-handler/" + scheme;
    if (!g_app_info_set_as_default_for_type(G_APP_INFO(application), type.c_str(), &defaultError)) {
      error = type + ": " + takeMessage(defaultError);
      g_object_unref(application);
      return std::nullopt;
    }
  }
  g_object_unref(application);
  return path;
}

}  // namespace twk
