#pragma once
// One picture from the camera, as RGBA pixels in a GStreamer sample; encoded to JPEG
// or PNG on demand.
#include "platform/capture/camera_picker.hpp"

#include <gst/gst.h>

namespace twk {

class GstCameraFrame : public CapturedImage {
 public:
  // Takes a reference of `sample`, whose caps are RGBA video.
  explicit GstCameraFrame(GstSample* sample);
  ~GstCameraFrame() override;
  GstCameraFrame(const GstCameraFrame&) = delete;
  GstCameraFrame& operator=(const GstCameraFrame&) = delete;

  Size size() const override { return {static_cast<double>(width_), static_cast<double>(height_)}; }
  CaptureResult<Bytes> jpegData(double quality) const override;
  CaptureResult<Bytes> pngData() const override;

  int width() const { return width_; }
  int height() const { return height_; }
  // Bytes a row.
  int stride() const { return stride_; }
  GstBuffer* buffer() const { return gst_sample_get_buffer(sample_); }

 private:
  CaptureResult<Bytes> encode(const std::string& encoder) const;

  GstSample* sample_;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};

}  // namespace twk
