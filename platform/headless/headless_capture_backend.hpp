#pragma once
// A deterministic capture backend for unit tests: the camera, its media types and its
// permission are whatever the test sets; camera and recorder screens are recorded and
// pressed by the test; media files describe what the test declared for them.
#include "platform/capture/capture_backend.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace twk {

class HeadlessCapturedImage : public CapturedImage {
 public:
  explicit HeadlessCapturedImage(Size size) : size_(size) {}

  Size size() const override { return size_; }
  // The bytes name the format and the quality asked for: "jpeg 0.50", "png".
  CaptureResult<Bytes> jpegData(double quality) const override;
  CaptureResult<Bytes> pngData() const override;

  void failEncoding() { fails_ = true; }

 private:
  Size size_;
  bool fails_ = false;
};

class HeadlessCameraPicker : public CameraPicker {
 public:
  HeadlessCameraPicker(CameraPickerConfiguration configuration, PickedHandler picked, CancelledHandler cancelled)
      : configuration_(std::move(configuration)), picked_(std::move(picked)), cancelled_(std::move(cancelled)) {}

  void dismiss() override { dismissed_ = true; }

  // Test driver: what a person does on the screen.
  void pick(const PickedMedia& media);
  void cancel();
  const CameraPickerConfiguration& configuration() const { return configuration_; }
  bool dismissed() const { return dismissed_; }

 private:
  CameraPickerConfiguration configuration_;
  PickedHandler picked_;
  CancelledHandler cancelled_;
  bool dismissed_ = false;
};

class HeadlessAudioRecorderScreen : public AudioRecorderScreen {
 public:
  explicit HeadlessAudioRecorderScreen(Handlers handlers) : handlers_(std::move(handlers)) {}

  void setRecording(bool recording) override { recording_ = recording; }
  void setTimeText(const std::string& text) override { timeText_ = text; }
  void setRecordEnabled(bool enabled) override { recordEnabled_ = enabled; }
  void setDoneEnabled(bool enabled) override { doneEnabled_ = enabled; }
  void announce(const std::string& text) override { announcements_.push_back(text); }
  void close() override { closed_ = true; }

  // Test driver: presses that a person could make (a disabled button does nothing).
  void pressRecord();
  void pressDone();
  bool recording() const { return recording_; }
  const std::string& timeText() const { return timeText_; }
  bool recordEnabled() const { return recordEnabled_; }
  bool doneEnabled() const { return doneEnabled_; }
  const std::vector<std::string>& announcements() const { return announcements_; }
  bool closed() const { return closed_; }

 private:
  Handlers handlers_;
  bool recording_ = false;
  std::string timeText_;
  bool recordEnabled_ = false;
  bool doneEnabled_ = false;
  std::vector<std::string> announcements_;
  bool closed_ = false;
};

class HeadlessCaptureBackend : public CaptureBackend {
 public:
  // Makes a fresh backend the installed one and returns it.
  static std::shared_ptr<HeadlessCaptureBackend> install();

  bool isCameraAvailable() const override { return !cameraMediaTypes.empty(); }
  std::vector<std::string> availableCameraMediaTypes() const override { return cameraMediaTypes; }
  CameraAuthorizationStatus cameraAuthorizationStatus() const override { return authorization; }
  void openCameraSettings() override { ++settingsOpened; }
  std::shared_ptr<CameraPicker> presentCameraPicker(const CameraPickerConfiguration& configuration,
                                                    CameraPicker::PickedHandler picked,
                                                    CameraPicker::CancelledHandler cancelled) override;
  std::shared_ptr<AudioRecorderScreen> presentAudioRecorderScreen(AudioRecorderScreen::Handlers handlers) override;
  CaptureResult<MediaDescription> describeMedia(const std::string& path) override;

  // The file at `path` reads as `description`; any other file cannot be read.
  void addMediaFile(const std::string& path, MediaDescription description) { mediaFiles_[path] = description; }

  // Empty: no camera.
  std::vector<std::string> cameraMediaTypes{kUTTypeImage, kUTTypeMovie};
  CameraAuthorizationStatus authorization = CameraAuthorizationStatus::Authorized;
  int settingsOpened = 0;
  std::vector<std::shared_ptr<HeadlessCameraPicker>> pickers;
  std::vector<std::shared_ptr<HeadlessAudioRecorderScreen>> recorderScreens;

 private:
  std::map<std::string, MediaDescription> mediaFiles_;
};

}  // namespace twk
