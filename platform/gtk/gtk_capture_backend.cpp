/*
 * Answers the application's questions about capturing from several sources: GStreamer helpers say
 * whether there is a camera and a movie format, the user defaults hold the camera answer, and the
 * screens come from their own GTK classes. The backend has no fields, so a question asked twice is
 * worked out twice and follows changes in between. install() both registers a shared instance and
 * returns it.
 */
#include "platform/gtk/gtk_capture_backend.hpp"

#include "platform/foundation/user_defaults.hpp"
#include "platform/gstreamer/gst_camera.hpp"
#include "platform/gstreamer/gst_media_description.hpp"
#include "platform/gtk/gtk_audio_recorder_screen.hpp"
#include "platform/gtk/gtk_camera_picker.hpp"

#include <tuple>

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
  auto remembered = UserDefaults::standardUserDefaults()->objectForKey(kPermissionKey);
  // A missing value and one that is no boolean both count as never answered, so a stored string
  // "yes" gives NotDetermined.
  if (!remembered || !remembered->is_boolean()) return CameraAuthorizationStatus::NotDetermined;
  return remembered->get<bool>() ? CameraAuthorizationStatus::Authorized : CameraAuthorizationStatus::Denied;
}

void GtkCaptureBackend::openCameraSettings() {
  auto defaults = UserDefaults::standardUserDefaults();
  // A store that cannot change keeps the earlier answer, as settings left untouched would.
  std::ignore = defaults->removeObjectForKey(kPermissionKey);
}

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
