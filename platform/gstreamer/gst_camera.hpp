#pragma once
// The camera and the movie format, in GStreamer. TANWICK_CAMERA_SOURCE may hold a bin
// description that stands for the camera ("videotestsrc is-live=true"); unset, the
// camera is the first one PipeWire offers (pipewiresrc), else the first Video4Linux one
// (v4l2src), else there is none.
#include "platform/foundation/result.hpp"

#include <gst/gst.h>

#include <optional>
#include <string>

namespace twk {

// Whether there is a camera to open; it is not opened.
bool cameraIsAvailable();
// A floating element, or the reason there is none.
Result<GstElement*, std::string> makeCameraSource();

// How movies are written: H.264 and AAC in MP4 where those encoders are installed,
// else VP8 and Vorbis in WebM.
struct MovieFormat {
  std::string extension;
  std::string mimeType;
  // Pipeline descriptions: the picture in at "vhead" through the muxer "mux" into a
  // filesink named "file"; the sound in at "ahead" into that muxer.
  std::string picture;
  std::string sound;
};
std::optional<MovieFormat> movieFormat();

}  // namespace twk
