#include "platform/gtk/gtk_capture_backend.hpp"

#include "platform/foundation/permission_store.hpp"
#include "platform/gstreamer/gst_camera.hpp"
#include "platform/gstreamer/gst_media_description.hpp"
#include "platform/gtk/gtk_audio_recorder_screen.hpp"
#include "platform/gtk/gtk_camera_picker.hpp"

namespace twk {

std::shared_ptr<GtkCaptureBackend> GtkCaptureBackend::install() {
  auto backend = std::make_shared<GtkCaptureBackend>();
  setCaptureBackend(backend);
  return backend;
}

bool GtkCaptureBackend::isCameraAvailable() const { return cameraIsAvailable(); }

std::vector<std::string> GtkCaptureBackend::availableCameraMediaTypes() const {
  if (!cameraIsAvailable()) return {};
  // A camera without a usable movie format still offers photos, so callers must not assume that a
  // camera means movies.
  if (!movieFormat()) return {kUTTypeImage};
  return {kUTTypeImage, kUTTypeMovie};
}

CameraAuthorizationStatus GtkCaptureBackend::cameraAuthorizationStatus() const {
  auto remembered = PermissionStore::current()->answer(PermissionStore::kCamera);
  if (!remembered) return CameraAuthorizationStatus::NotDetermined;
  return *remembered ? CameraAuthorizationStatus::Authorized : CameraAuthorizationStatus::Denied;
}

void GtkCaptureBackend::openCameraSettings() { PermissionStore::current()->forget(PermissionStore::kCamera); }

std::shared_ptr<CameraPicker> GtkCaptureBackend::presentCameraPicker(const CameraPickerConfiguration& configuration,
                                                                     CameraPicker::PickedHandler picked,
                                                                     CameraPicker::CancelledHandler cancelled) {
  // The answer is read anew for this screen, so a permission forgotten a moment ago is asked for
  // again.
  return GtkCameraPicker::present(configuration, cameraAuthorizationStatus(), std::move(picked), std::move(cancelled));
}

std::shared_ptr<AudioRecorderScreen> GtkCaptureBackend::presentAudioRecorderScreen(
    AudioRecorderScreen::Handlers handlers) {
  return GtkAudioRecorderScreen::present(std::move(handlers));
}

CaptureResult<MediaDescription> GtkCaptureBackend::describeMedia(const std::string& path) {
  return describeMediaFile(path);
}

}  // namespace twk
