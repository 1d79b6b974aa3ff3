/*
 * Polls a file for the device's position, where each read reports a changed position and then
 * schedules the next read on the main run loop.
 */
#include "platform/notifications/file_location_source.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

namespace twk {

namespace {
constexpr double kPollSeconds = 1;
}

FileLocationSource::~FileLocationSource() {
  if (timer_) mainRunLoop().cancel(*timer_);
}

std::optional<std::pair<double, double>> FileLocationSource::positionInText(const std::string& text) {
  std::optional<std::pair<double, double>> position;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    double latitude = 0, longitude = 0;
    if (!(fields >> latitude >> longitude)) continue;
    // A malformed or out-of-range line leaves the earlier position standing: "1 2" followed by "95
    // 0" gives (1, 2).
    if (std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 && std::abs(longitude) <= 180)
      position = std::pair(latitude, longitude);
  }
  return position;
}

void FileLocationSource::start(PositionHandler handler, AskOnce) {
  handler_ = std::move(handler);
  read();
}

void FileLocationSource::read() {
  std::ifstream file(path_);
  std::stringstream text;
  text << file.rdbuf();
  const auto position = positionInText(text.str());
  // A missing file gives no position and leaves last_ as it was, so the same position coming back
  // is not reported again.
  if (position && position != last_) {
    last_ = position;
    handler_(position->first, position->second);
  }
  // The weak pointer keeps a pending timer from holding the source alive. A source not owned by a
  // shared_ptr would read only once.
  std::weak_ptr<FileLocationSource> weakSelf = weak_from_this();
  timer_ = mainRunLoop().postDelayed(kPollSeconds, [weakSelf] {
    if (auto self = weakSelf.lock()) self->read();
  });
}

}  // namespace twk
