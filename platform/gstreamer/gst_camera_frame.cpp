/*
 * Holds a reference to one camera sample and turns it into JPEG or PNG bytes when asked. Each
 * encoding builds a small pipeline of its own, pushes a copy of the buffer through it, blocks
 * until the result or a timeout, and takes it down again. The sample itself stays unchanged, so it
 * can be encoded more than once.
 */
#include "platform/gstreamer/gst_camera_frame.hpp"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cmath>

namespace twk {

namespace {
// The longest an encoding of one picture may take.
constexpr GstClockTime kEncodeTimeout = 5 * GST_SECOND;
}  // namespace

GstCameraFrame::GstCameraFrame(GstSample* sample) : sample_(gst_sample_ref(sample)) {
  GstVideoInfo info;
  // Caps that cannot be read leave width, height and stride at 0.
  if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample_))) {
    width_ = GST_VIDEO_INFO_WIDTH(&info);
    height_ = GST_VIDEO_INFO_HEIGHT(&info);
    stride_ = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
  }
}

GstCameraFrame::~GstCameraFrame() { gst_sample_unref(sample_); }

CaptureResult<Bytes> GstCameraFrame::jpegData(double quality) const {
  // 0.85 becomes 85, and 1.7 is held to 100.
  const int percent = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  return encode("jpegenc quality=" + std::to_string(percent));
}

CaptureResult<Bytes> GstCameraFrame::pngData() const { return encode("pngenc"); }

CaptureResult<Bytes> GstCameraFrame::encode(const std::string& encoder) const {
  g_autoptr(GError) parseError = nullptr;
  g_autoptr(GstElement) pipeline = gst_parse_launch(
      ("appsrc name=in ! videoconvert ! " + encoder + " ! appsink name=out sync=false").c_str(), &parseError);
  if (!pipeline || parseError) {
    return CaptureError{parseError ? parseError->message : "The image encoder is not installed."};
  }
  g_autoptr(GstElement) in = gst_bin_get_by_name(GST_BIN(pipeline), "in");
  g_autoptr(GstElement) out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_object_set(in, "caps", gst_sample_get_caps(sample_), "format", GST_FORMAT_TIME, nullptr);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  // The copy has metadata of its own, so the time stamp can be reset without touching the shared
  // sample; the push below takes over the reference.
  GstBuffer* buffer = gst_buffer_copy(gst_sample_get_buffer(sample_));
  GST_BUFFER_PTS(buffer) = 0;
  gst_app_src_push_buffer(GST_APP_SRC(in), buffer);
  gst_app_src_end_of_stream(GST_APP_SRC(in));
  // Null after 5 seconds, or when the stream ends without a picture; the error set below then
  // stands.
  g_autoptr(GstSample) encoded = gst_app_sink_try_pull_sample(GST_APP_SINK(out), kEncodeTimeout);
  CaptureResult<Bytes> result = CaptureError{"The picture could not be encoded."};
  GstBuffer* bytes = encoded ? gst_sample_get_buffer(encoded) : nullptr;
  GstMapInfo map;
  if (bytes && gst_buffer_map(bytes, &map, GST_MAP_READ)) {
    // Copied out because map.data is valid only until the unmap.
    result = Bytes(std::vector<std::uint8_t>(map.data, map.data + map.size));
    gst_buffer_unmap(bytes, &map);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  return result;
}

}  // namespace twk
