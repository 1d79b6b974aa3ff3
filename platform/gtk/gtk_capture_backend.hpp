#pragma once
// The real capture backend: the GStreamer camera in GTK windows over the application
// window, the camera permission asked once per application in a dialog of that window
// (answered from TANWICK_DIALOG_ANSWERS in unattended runs) and remembered in the
// program's permission store, and media files read by GStreamer's discoverer.
#include "platform/capture/capture_backend.hpp"

namespace twk {

class GtkCaptureBackend : public CaptureBackend {
 public:
  // Makes a fresh backend the installed one and returns it.
  static std::shared_ptr<GtkCaptureBackend> install();

  bool isCameraAvailable() const override;
  std::vector<std::string> availableCameraMediaTypes() const override;
  CameraAuthorizationStatus cameraAuthorizationStatus() const override;
  // The desktop has no settings page for this: the refusal is forgotten, so the next
  // capture asks again.
  void openCameraSettings() override;
  std::shared_ptr<CameraPicker> presentCameraPicker(const CameraPickerConfiguration& configuration,
                                                    CameraPicker::PickedHandler picked,
                                                    CameraPicker::CancelledHandler cancelled) override;
  std::shared_ptr<AudioRecorderScreen> presentAudioRecorderScreen(AudioRecorderScreen::Handlers handlers) override;
  CaptureResult<MediaDescription> describeMedia(const std::string& path) override;
};

}  // namespace twk
