#include "app/delivery_autostart.hpp"

#include "platform/foundation/log.hpp"
#include "platform/gtk/autostart_entry.hpp"

#include <fstream>

namespace fs = std::filesystem;

fs::path deliveryAutostartPath(const DeliveryTimer& timer) {
  return twk::autostartFolder() / (timer.unitName + ".desktop");
}

std::string deliveryAutostartText(const DeliveryTimer& timer) {
  std::vector<std::string> command{timer.program, "deliver", timer.bundleDirectory};
  if (timer.dataDirectory) command.insert(command.end(), {"--data-dir", *timer.dataDirectory});
  return twk::autostartEntryText("Tanwick notifications of " + timer.bundleDirectory, command);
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
