#pragma once
// The running camera: its pictures reach the main thread as frames (the newest one
// only, when the main thread is behind), and, while a movie is recorded, go with the
// audio input into the movie file too.
#include "platform/capture/capture_result.hpp"
#include "platform/glib/object_ptr.hpp"
#include "platform/gstreamer/gst_bus_watch.hpp"
#include "platform/gstreamer/gst_camera.hpp"
#include "platform/gstreamer/gst_camera_frame.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace twk {

class GstCameraSession {
 public:
  using FrameHandler = std::function<void(const std::shared_ptr<GstCameraFrame>&)>;
  // The session ended by itself: with the reason after a failure (a camera that went
  // away), or none when a movie was completed.
  using EndHandler = std::function<void(const std::optional<std::string>& failure)>;

  // The camera shown only. Handlers run on the main thread.
  static CaptureResult<std::unique_ptr<GstCameraSession>> preview(FrameHandler frames, EndHandler ended);
  // The camera shown and recorded into a movie file at `path`, with the audio input
  // when `withSound`.
  static CaptureResult<std::unique_ptr<GstCameraSession>> record(const std::string& path, const MovieFormat& format,
                                                                 bool withSound, FrameHandler frames, EndHandler ended);
  ~GstCameraSession();
  GstCameraSession(const GstCameraSession&) = delete;
  GstCameraSession& operator=(const GstCameraSession&) = delete;

  // Completes the movie; the end handler runs once the file is whole.
  void finish();
  // The newest picture; null before the first.
  std::shared_ptr<GstCameraFrame> lastFrame() const;

 private:
  struct FrameSlot;
  GstCameraSession() = default;
  static CaptureResult<std::unique_ptr<GstCameraSession>> start(const std::string& description, bool withAudio,
                                                                const std::string& path, FrameHandler frames,
                                                                EndHandler ended);
  void onMain(GstMessage* message);

  glib::ObjectPtr<GstElement> pipeline_;
  std::unique_ptr<GstBusWatch> watch_;
  std::shared_ptr<FrameSlot> frames_;
  EndHandler ended_;
  bool over_ = false;
};

}  // namespace twk
