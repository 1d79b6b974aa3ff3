#pragma once
// The device's position read from a file, for machines without a location service and
// for tests: the file holds "latitude longitude" in degrees (the last such line counts)
// and is read again every second on the main run loop; each new position goes to the
// notification centre's region triggers.
#include "platform/foundation/run_loop.hpp"
#include "platform/notifications/user_notification_center.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace twk {

class FileLocationSource : public std::enable_shared_from_this<FileLocationSource> {
 public:
  FileLocationSource(std::string path, std::weak_ptr<UserNotificationCenter> center)
      : path_(std::move(path)), center_(std::move(center)) {}
  ~FileLocationSource();
  FileLocationSource(const FileLocationSource&) = delete;
  FileLocationSource& operator=(const FileLocationSource&) = delete;

  // Reads the file now and then every second while the source lives.
  void start();

  // The position a file's text gives, if any.
  static std::optional<std::pair<double, double>> positionInText(const std::string& text);

 private:
  void read();

  std::string path_;
  std::weak_ptr<UserNotificationCenter> center_;
  std::optional<std::pair<double, double>> last_;
  std::optional<RunLoop::TimerId> timer_;
};

}  // namespace twk
