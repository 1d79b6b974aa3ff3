#pragma once
// What a media file holds, read by GStreamer's discoverer. Safe on any thread.
#include "platform/capture/capture_backend.hpp"

#include <string>

namespace twk {

CaptureResult<MediaDescription> describeMediaFile(const std::string& path);

}  // namespace twk
