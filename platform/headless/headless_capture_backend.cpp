/*
 * Stands in for the camera, the recorder screen and media inspection, so that code under test
 * meets objects a test can drive. The backend gives each picker or screen it presents to the
 * caller and also keeps a shared reference in a public list, through which the test later presses
 * the buttons. A press calls the handler directly, before the pressing method returns.
 */
#include "platform/headless/headless_capture_backend.hpp"

#include <cstdio>

namespace twk {

namespace {
Bytes bytesOf(const std::string& text) { return Bytes(std::vector<std::uint8_t>(text.begin(), text.end())); }
}  // namespace

CaptureResult<Bytes> HeadlessCapturedImage::jpegData(double quality) const {
  if (fails_) return CaptureError{"The picture cannot be encoded."};
  char text[32];
  // The quality is rounded to two decimals, so 0.756 reads "jpeg 0.76". Output longer than the
  // buffer is cut short, not written past its end.
  std::snprintf(text, sizeof text, "jpeg %.2f", quality);
  return bytesOf(text);
}

CaptureResult<Bytes> HeadlessCapturedImage::pngData() const {
  if (fails_) return CaptureError{"The picture cannot be encoded."};
  return bytesOf("png");
}

void HeadlessCameraPicker::pick(const PickedMedia& media) {
  // Picking does not dismiss the picker: until dismiss() is called, a further pick or a cancel
  // still reaches its handler.
  if (!dismissed_ && picked_) picked_(media);
}

void HeadlessCameraPicker::cancel() {
  if (!dismissed_ && cancelled_) cancelled_();
}

void HeadlessAudioRecorderScreen::pressRecord() {
  // Both buttons start disabled, so a press does nothing until setRecordEnabled() or
  // setDoneEnabled() has turned that button on.
  if (!closed_ && recordEnabled_ && handlers_.recordPressed) handlers_.recordPressed();
}

void HeadlessAudioRecorderScreen::pressDone() {
  if (!closed_ && doneEnabled_ && handlers_.donePressed) handlers_.donePressed();
}

std::shared_ptr<HeadlessCaptureBackend> HeadlessCaptureBackend::install() {
  auto backend = std::make_shared<HeadlessCaptureBackend>();
  setCaptureBackend(backend);
  return backend;
}

std::shared_ptr<CameraPicker> HeadlessCaptureBackend::presentCameraPicker(
    const CameraPickerConfiguration& configuration, CameraPicker::PickedHandler picked,
    CameraPicker::CancelledHandler cancelled) {
  auto picker = std::make_shared<HeadlessCameraPicker>(configuration, std::move(picked), std::move(cancelled));
  pickers.push_back(picker);
  return picker;
}

std::shared_ptr<AudioRecorderScreen> HeadlessCaptureBackend::presentAudioRecorderScreen(
    AudioRecorderScreen::Handlers handlers) {
  auto screen = std::make_shared<HeadlessAudioRecorderScreen>(std::move(handlers));
  recorderScreens.push_back(screen);
  return screen;
}

CaptureResult<MediaDescription> HeadlessCaptureBackend::describeMedia(const std::string& path) {
  auto found = mediaFiles_.find(path);
  if (found == mediaFiles_.end()) return CaptureError{"'" + path + "' holds no media."};
  return found->second;
}

}  // namespace twk
