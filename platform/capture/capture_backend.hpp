#pragma once
// The platform's camera, its permission, the recorder screen and the reading of media
// files: the program installs the backend at start (GStreamer in GTK windows for the
// real program, a deterministic one for unit tests). Main thread only (checked), but for
// reading what a media file holds (describeMedia), which blocks while it reads the file
// and so is work for a background thread.
#include "platform/capture/audio_recorder_screen.hpp"
#include "platform/capture/camera_picker.hpp"
#include "platform/capture/capture_result.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

// What a media file holds, as far as it could be read.
struct MediaDescription {
  // Seconds; 0 for a still image.
  double duration = 0;
  // The first picture stream's size (a still image's size for pictures).
  std::optional<Size> videoSize;
  // Bits a second of the first audio stream, when the file states it.
  std::optional<unsigned> audioBitrate;
};

class CaptureBackend {
 public:
  virtual ~CaptureBackend() = default;

  virtual bool isCameraAvailable() const = 0;
  // The media types the camera offers (kUTTypeImage, kUTTypeMovie); empty without a camera.
  virtual std::vector<std::string> availableCameraMediaTypes() const = 0;
  virtual CameraAuthorizationStatus cameraAuthorizationStatus() const = 0;
  // Where the person can allow the camera again after refusing it.
  virtual void openCameraSettings() = 0;

  // Shows the camera screen over the application window. Exactly one handler runs,
  // once, unless the picker is dismissed first.
  virtual std::shared_ptr<CameraPicker> presentCameraPicker(const CameraPickerConfiguration& configuration,
                                                            CameraPicker::PickedHandler picked,
                                                            CameraPicker::CancelledHandler cancelled) = 0;

  // Shows the recorder screen's window over the application window.
  virtual std::shared_ptr<AudioRecorderScreen> presentAudioRecorderScreen(AudioRecorderScreen::Handlers handlers) = 0;

  // Any thread.
  virtual CaptureResult<MediaDescription> describeMedia(const std::string& path) = 0;
};

// The installed backend, on the main thread. Using it before one is installed is a
// programming error and aborts.
CaptureBackend& captureBackend();
// What the file at `path` holds, read by the installed backend; on any thread.
CaptureResult<MediaDescription> describeMedia(const std::string& path);
void setCaptureBackend(std::shared_ptr<CaptureBackend> backend);

}  // namespace twk
