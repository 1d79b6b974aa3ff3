#pragma once
// One camera screen the capture service has put up: the command it answers, how a
// photo is to be stored, and the platform's screen while it is shown.
#include "platform/capture/camera_picker.hpp"

#include <memory>
#include <optional>
#include <string>

struct TWKImagePicker {
  std::optional<std::string> callbackId;
  // "image/png" stores photos as PNG; anything else, or none, as JPEG.
  std::optional<std::string> mimeType;
  std::shared_ptr<twk::CameraPicker> screen;
};
