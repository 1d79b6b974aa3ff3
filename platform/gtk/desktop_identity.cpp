#include "platform/gtk/desktop_identity.hpp"

#include "platform/foundation/log.hpp"
#include "platform/gtk/application_icon.hpp"
#include "platform/gtk/desktop_application_id.hpp"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace twk {

std::string applicationIconName(const Bundle& bundle) {
  return desktopWindowClass(bundle.bundleIdentifier(), fs::path(bundle.bundlePath()).filename().string());
}

void showApplicationIdentity(const Bundle& bundle) {
  const std::string name = applicationIconName(bundle);
  const std::string iconFolder = (fs::path(g_get_user_runtime_dir()) / "tanwick/icons" / name).string();
  // WM_CLASS is (program name, program class); both are the window class.
  g_set_prgname(name.c_str());
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_program_class(display, name.c_str());

  // Laid out as the icon theme is, whose sizes GTK reads, and written anew each start.
  std::error_code error;
  fs::remove_all(fs::path(iconFolder) / "hicolor", error);
  std::string reason;
  const bool written = writeThemeIconFiles(hicolorIconFiles(bundle, name, false), iconFolder, reason);
  if (!written) log("Cannot write the application's icon to %@: %@", iconFolder, reason);
  if (display && written) gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(display), iconFolder.c_str());
  gtk_window_set_default_icon_name(name.c_str());
}

}  // namespace twk
