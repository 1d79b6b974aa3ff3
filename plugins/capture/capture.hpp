#pragma once
// The capture service (service "Capture"): photos and movies from the camera screen,
// audio clips from the recorder screen, the format of a media file, and the capture
// modes the device offers. Every capture answers with an array of one media file
// dictionary that names the file and, when a filesystem of the File service holds
// it, its twkfile URL; failures answer {"code": n}.
//
// One capture screen is up at a time: a capture asked for while one is shown is
// refused with CAPTURE_APPLICATION_BUSY, so every command gets exactly one answer.
#include "host/plugin.hpp"
#include "platform/capture/capture_backend.hpp"
#include "plugins/capture/audio_recorder_view_controller.hpp"
#include "plugins/capture/capture_error.hpp"
#include "plugins/capture/image_picker.hpp"
#include "plugins/file/file_directories.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TWKCapture : public TWKPlugin, public TWKAudioRecorderOwner {
 public:
  // With TWKFileDirectories::current().
  TWKCapture();
  explicit TWKCapture(TWKFileDirectories directories);

  const TWKActionTable& actions() const override;
  void pluginInitialize() override;
  void dispose() override;

  void captureImage(const TWKInvokedUrlCommand& command);
  void captureVideo(const TWKInvokedUrlCommand& command);
  void captureAudio(const TWKInvokedUrlCommand& command);
  void getFormatData(const TWKInvokedUrlCommand& command);
  void getMediaModes(const TWKInvokedUrlCommand& command);

  // The media file dictionary of the file at `path`; `type` absent looks it up.
  Json getMediaDictionaryFromPath(const std::string& path, const std::optional<std::string>& type) override;
  bool inUse() const { return inUse_; }
  const TWKFileDirectories& directories() const { return directories_; }

  // What the camera screen reports.
  void imagePickerControllerDidFinishPickingMediaWithInfo(const twk::PickedMedia& info);
  void imagePickerControllerDidCancel();
  // The camera-permission alert: 0 "OK", 1 "Settings".
  void alertViewClickedButtonAtIndex(std::size_t buttonIndex);
  // What the recorder screen tells: where its clips go, and that it has closed.
  std::string clipFolder() const override { return directories_.temporary; }
  void audioRecorderDidClose(const TWKPluginResult::Ptr& result, const std::optional<std::string>& callbackId) override;

  const std::shared_ptr<TWKImagePicker>& pickerController() const { return pickerController_; }
  const std::shared_ptr<TWKAudioRecorderViewController>& audioRecorder() const { return audioRecorder_; }

 private:
  // The refusal of a capture that would put up a second screen; true when refused.
  bool refuseWhileBusy(const TWKInvokedUrlCommand& command);
  void presentPicker(const twk::CameraPickerConfiguration& configuration);
  void checkCameraAccess();
  void showPermissionAlert();
  TWKPluginResult::Ptr processImage(const twk::CapturedImage& image, const std::optional<std::string>& mimeType);
  std::string nextPhotoPath() const;
  void saveToPhotoLibrary(const Bytes& data, std::string_view extension) const;
  // Dismisses and forgets the camera screen, then answers its command.
  void finishPicker(const TWKPluginResult::Ptr& result);
  void answer(const TWKPluginResult::Ptr& result, const std::optional<std::string>& callbackId);
  std::weak_ptr<TWKCapture> weakSelf();

  TWKFileDirectories directories_;
  std::shared_ptr<TWKImagePicker> pickerController_;
  std::shared_ptr<TWKAudioRecorderViewController> audioRecorder_;
  bool inUse_ = false;
};
