#include "platform/gtk/desktop_identity.hpp"

#include "platform/foundation/log.hpp"
#include "platform/gtk/application_icon.hpp"
#include "platform/gtk/desktop_application_id.hpp"
#include "platform/gtk/desktop_entry.hpp"

#include <gdk/x11/gdkx.h>
#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace twk {

namespace {

// Where the running application's icon files are written, laid out as in the icon theme.
fs::path iconFolderFor(const std::string& name) { return fs::path(g_get_user_runtime_dir()) / "tanwick/icons" / name; }

// The written icon file a banner shows best: the scalable one, else the largest PNG.
std::optional<fs::path> bestWrittenIconFile(const std::string& name) {
  const fs::path theme = iconFolderFor(name) / "hicolor";
  std::error_code error;
  if (const auto scalable = theme / "scalable/apps" / (name + ".svg"); fs::is_regular_file(scalable, error))
    return scalable;
  std::optional<fs::path> best;
  int bestSize = 0;
  for (const auto& sizeFolder : fs::directory_iterator(theme, error)) {
    const auto file = sizeFolder.path() / "apps" / (name + ".png");
    const int size = std::atoi(sizeFolder.path().filename().c_str());  // "<n>x<n>"
    if (size > bestSize && fs::is_regular_file(file, error)) {
      best = file;
      bestSize = size;
    }
  }
  return best;
}

}  // namespace

std::string applicationIconName(const Bundle& bundle) {
  return desktopWindowClass(bundle.bundleIdentifier(), fs::path(bundle.bundlePath()).filename().string());
}

std::string applicationIconForNotifications(const Bundle& bundle) {
  std::string name = applicationIconName(bundle);
  g_autoptr(GDesktopAppInfo) registered = g_desktop_app_info_new(desktopFileIdForBundle(bundle).c_str());
  if (registered) return name;
  const auto file = bestWrittenIconFile(name);
  if (!file) return {};
  g_autofree char* uri = g_filename_to_uri(file->c_str(), nullptr, nullptr);
  return uri ? uri : std::string();
}

void showApplicationIdentity(const Bundle& bundle) {
  const std::string name = applicationIconName(bundle);
  const std::string iconFolder = iconFolderFor(name).string();
  // WM_CLASS is (program name, program class); both are the window class.
  g_set_prgname(name.c_str());
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_program_class(display, name.c_str());

  // Laid out as the icon theme is, whose sizes GTK reads, and written anew each start.
  std::error_code error;
  fs::remove_all(fs::path(iconFolder) / "hicolor", error);
  const auto written = writeThemeIconFiles(hicolorIconFiles(bundle, name, false), iconFolder);
  if (!written) log("Cannot write the application's icon to %@: %@", iconFolder, written.error());
  if (display && written) gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(display), iconFolder.c_str());
  gtk_window_set_default_icon_name(name.c_str());
}

}  // namespace twk
