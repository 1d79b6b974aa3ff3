#include "platform/gtk/url_handler_installation.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace twk {
namespace {

std::string messageOf(const GError* error) { return error ? error->message : "unknown error"; }

Result<void, std::string> writeEntry(const std::string& path, const UrlHandlerEntry& entry) {
  const std::string text = desktopEntryText(entry);
  g_autoptr(GError) writeError = nullptr;
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &writeError)) {
    return messageOf(writeError);
  }
  return {};
}

// The application the desktop opens URLs of `scheme` with, other than the entry itself.
std::optional<std::string> otherDefaultFor(const std::string& scheme, const std::string& fileId) {
  const std::string type = "x-scheme-handler/" + scheme;
  g_autoptr(GAppInfo) current = g_app_info_get_default_for_type(type.c_str(), FALSE);
  const char* id = current ? g_app_info_get_id(current) : nullptr;
  if (!current || (id && fileId == id)) return std::nullopt;
  return id ? id : g_app_info_get_name(current);
}

}  // namespace

Result<UrlHandlerInstallation, std::string> installUrlHandlerEntry(const UrlHandlerEntry& entry,
                                                                   const std::vector<ThemeIconFile>& icons,
                                                                   bool replaceDefaults) {
  g_autofree char* iconFolder = g_build_filename(g_get_user_data_dir(), "icons", nullptr);
  TWK_TRY(writeThemeIconFiles(icons, iconFolder));
  g_autofree char* folder = g_build_filename(g_get_user_data_dir(), "applications", nullptr);
  UrlHandlerInstallation installation;
  installation.path = std::string(folder) + "/" + entry.fileId;
  if (g_mkdir_with_parents(folder, 0755) != 0) return "cannot create the folder of " + installation.path;
  // First without schemes: the desktop's defaults are then read with the entry among the
  // applications (GIO lists them once a run, so it must be there before the first look)
  // but not yet a candidate of its own for any scheme, and what is found is the choice
  // the user had made.
  UrlHandlerEntry claiming = entry;
  claiming.schemes.clear();
  TWK_TRY(writeEntry(installation.path, claiming));
  if (entry.schemes.empty()) return installation;

  for (const auto& scheme : entry.schemes) {
    auto other = replaceDefaults ? std::nullopt : otherDefaultFor(scheme, entry.fileId);
    if (other) {
      installation.keptDefaults.emplace_back(scheme, *other);
    } else {
      claiming.schemes.push_back(scheme);
    }
  }
  if (claiming.schemes.empty()) return installation;
  TWK_TRY(writeEntry(installation.path, claiming));

  // Looked up by its id, so the defaults name this file rather than a copy of it.
  g_autoptr(GDesktopAppInfo) application = g_desktop_app_info_new(entry.fileId.c_str());
  if (!application) return "the desktop does not read " + installation.path + " as an application";
  for (const auto& scheme : claiming.schemes) {
    g_autoptr(GError) defaultError = nullptr;
    const std::string type = "x-scheme-handler/" + scheme;
    if (!g_app_info_set_as_default_for_type(G_APP_INFO(application), type.c_str(), &defaultError)) {
      return type + ": " + messageOf(defaultError);
    }
  }
  installation.claimedSchemes = claiming.schemes;
  return installation;
}

}  // namespace twk
