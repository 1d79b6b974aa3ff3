#pragma once
// The device's position read from a file, for machines without a location service and
// for tests: the file holds "latitude longitude" in degrees (the last such line counts)
// and is read again every second on the main run loop. The person set the position up
// themselves: nothing is asked.
#include "platform/foundation/run_loop.hpp"
#include "platform/notifications/location_source.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace twk {

class FileLocationSource : public LocationSource, public std::enable_shared_from_this<FileLocationSource> {
 public:
  explicit FileLocationSource(std::string path) : path_(std::move(path)) {}
  ~FileLocationSource() override;
  FileLocationSource(const FileLocationSource&) = delete;
  FileLocationSource& operator=(const FileLocationSource&) = delete;

  // Reads the file now and then every second while the source lives.
  void start(PositionHandler handler, AskOnce askOnce) override;

  // The position a file's text gives, if any.
  static std::optional<std::pair<double, double>> positionInText(const std::string& text);

 private:
  void read();

  std::string path_;
  PositionHandler handler_;
  std::optional<std::pair<double, double>> last_;
  std::optional<RunLoop::TimerId> timer_;
};

}  // namespace twk
