#include "app/delivery_autostart.hpp"

#include "platform/foundation/log.hpp"
#include "platform/gtk/desktop_entry.hpp"

#include <glib.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;

fs::path configHome() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) return config;
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".config";
}

}  // namespace

fs::path deliveryAutostartPath(const DeliveryTimer& timer) {
  return configHome() / "autostart" / (timer.unitName + ".desktop");
}

std::string deliveryAutostartText(const DeliveryTimer& timer) {
  std::vector<std::string> command{timer.program, "deliver", timer.bundleDirectory};
  if (timer.dataDirectory) command.insert(command.end(), {"--data-dir", *timer.dataDirectory});
  std::string exec;
  for (const auto& word : command) exec += (exec.empty() ? "" : " ") + twk::desktopEntryExecArgument(word);

  GKeyFile* file = g_key_file_new();
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_NAME,
                        ("Tanwick notifications of " + timer.bundleDirectory).c_str());
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, exec.c_str());
  g_key_file_set_boolean(file, kGroup, G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY, TRUE);
  g_key_file_set_boolean(file, kGroup, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
  gsize length = 0;
  char* data = g_key_file_to_data(file, &length, nullptr);
  std::string text(data, length);
  g_free(data);
  g_key_file_free(file);
  return text;
}

void armAutostartDelivery(const DeliveryTimer& timer, std::optional<twk::SystemTime> next) {
  const fs::path path = deliveryAutostartPath(timer);
  std::error_code error;
  if (!next) {
    fs::remove(path, error);
    return;
  }
  static bool explained = false;
  if (!explained) {
    explained = true;
    twk::log(
        "Notifications: no user service manager is reachable, so nothing can start the program at a "
        "notification's time; what comes due while the application is closed is shown at the next login "
        "(autostart entry %@)",
        path.string());
  }
  fs::create_directories(path.parent_path(), error);
  const fs::path temporary = path.string() + ".new";
  std::ofstream(temporary) << deliveryAutostartText(timer);
  fs::rename(temporary, path, error);
  if (error) twk::log("Notifications: the autostart entry %@ could not be written: %@", path.string(), error.message());
}
