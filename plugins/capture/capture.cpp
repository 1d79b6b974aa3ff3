#include "plugins/capture/capture.hpp"

#include "host/command_delegate.hpp"
#include "host/command_status.hpp"
#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/file_manager_atomic_writer.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/photos/photo_library.hpp"
#include "platform/web/web_ui_presenter.hpp"
#include "plugins/file/file_plugin_road.hpp"
#include "plugins/file/path_components.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Handed to jpegData when a photo is encoded; the one encoding serves both the temporary file and
// the photo library.
constexpr double kJpegQuality = 0.5;

TWKPluginResult::Ptr errorResult(unsigned status, int code) {
  return TWKPluginResult::resultWithStatusMessageToErrorObject(status, code);
}

// Through the main bundle's string table, the key itself when no table has it.
std::string localized(const std::string& key) {
  auto bundle = twk::Bundle::mainBundle();
  return bundle ? bundle->localizedStringForKey(key).value_or(key) : key;
}

// {"duration": 10} gives 10.0, while a missing entry, 0, -4 or the text "10" gives no limit; a bad
// value is not reported as an error.
std::optional<double> durationOption(const TWKInvokedUrlCommand& command) {
  // Kept in a named copy because the iterator below points into it until the function returns.
  const Json options = *command.argumentAtIndex(0, Json::object(), TWKArgumentClass::Dictionary);
  auto duration = options.find("duration");
  // A limit of zero or below limits nothing.
  if (duration == options.end() || !duration->is_number() || duration->get<double>() <= 0) return std::nullopt;
  return duration->get<double>();
}

bool contains(const std::vector<std::string>& list, const char* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TWKCapture::TWKCapture() : TWKCapture(TWKFileDirectories::current()) {}

TWKCapture::TWKCapture(TWKFileDirectories directories)
    : TWKPlugin("TWKCapture"), directories_(std::move(directories)) {}

const TWKActionTable& TWKCapture::actions() const {
  // Built on the first call and shared by every instance, which works because it holds member
  // pointers and no object.
  static const auto table = TWKActionTable::of<TWKCapture>({
      {"captureImage", &TWKCapture::captureImage},
      {"captureVideo", &TWKCapture::captureVideo},
      {"captureAudio", &TWKCapture::captureAudio},
      {"getFormatData", &TWKCapture::getFormatData},
      {"getMediaModes", &TWKCapture::getMediaModes},
  });
  return table;
}

void TWKCapture::pluginInitialize() { inUse_ = false; }

void TWKCapture::dispose() {
  // Screens still up go away unanswered: the page that asked is gone with the host.
  if (pickerController_ && pickerController_->screen) pickerController_->screen->dismiss();
  // Once this is empty, a late report from the camera screen or the alert finds no command to
  // answer and sends nothing.
  pickerController_.reset();
  if (audioRecorder_) audioRecorder_->closeWithoutAnswer();
  audioRecorder_.reset();
  // Left until last, so both screens are down before the base class shuts down.
  TWKPlugin::dispose();
}

// Works only once a shared_ptr owns the plugin, so it cannot be called from a constructor.
std::weak_ptr<TWKCapture> TWKCapture::weakSelf() { return std::static_pointer_cast<TWKCapture>(shared_from_this()); }

// Without a delegate there is nobody to send to, and the result is dropped.
void TWKCapture::answer(const TWKPluginResult::Ptr& result, const std::optional<std::string>& callbackId) {
  if (auto delegate = commandDelegate()) delegate->sendPluginResult(result, callbackId);
}

// Has to run before the caller sets pickerController_; afterwards it would refuse the caller's own
// command.
bool TWKCapture::refuseWhileBusy(const TWKInvokedUrlCommand& command) {
  if (!pickerController_ && !inUse_) return false;
  answer(errorResult(TWKCommandStatusError, CAPTURE_APPLICATION_BUSY), command.callbackId());
  return true;
}

void TWKCapture::captureImage(const TWKInvokedUrlCommand& command) {
  auto& backend = twk::captureBackend();
  if (!backend.isCameraAvailable()) {
    twk::log("Capture.imageCapture: camera not available.");
    answer(errorResult(TWKCommandStatusError, CAPTURE_NOT_SUPPORTED), command.callbackId());
    return;
  }
  // Replacing pickerController_ while a screen is up would lose the first command's callback id,
  // and that command would never be answered.
  if (refuseWhileBusy(command)) return;
  pickerController_ = std::make_shared<TWKImagePicker>();
  pickerController_->callbackId = command.callbackId();
  // A refused permission does not stop the screen from going up; the alert comes on a later turn
  // of the loop and ends the capture from there.
  checkCameraAccess();
  presentPicker({{twk::kUTTypeImage}, std::nullopt, directories_.temporary});
}

void TWKCapture::captureVideo(const TWKInvokedUrlCommand& command) {
  auto& backend = twk::captureBackend();
  const auto types = backend.availableCameraMediaTypes();
  // The movie type wins when the camera offers both; the plain video type is the fallback.
  const char* chosen = contains(types, twk::kUTTypeMovie)   ? twk::kUTTypeMovie
                       : contains(types, twk::kUTTypeVideo) ? twk::kUTTypeVideo
                                                            : nullptr;
  if (!backend.isCameraAvailable() || !chosen) {
    twk::log("Capture.captureVideo: video mode not available.");
    answer(errorResult(TWKCommandStatusError, CAPTURE_NOT_SUPPORTED), command.callbackId());
    return;
  }
  if (refuseWhileBusy(command)) return;
  const auto duration = durationOption(command);
  pickerController_ = std::make_shared<TWKImagePicker>();
  pickerController_->callbackId = command.callbackId();
  checkCameraAccess();
  twk::CameraPickerConfiguration configuration{{chosen}, std::nullopt, directories_.temporary};
  // The limit applies to the movie type only, so the fallback type records without one. The
  // std::string makes this a comparison of the text rather than of two pointers.
  if (duration && std::string(chosen) == twk::kUTTypeMovie) configuration.videoMaximumDuration = *duration;
  presentPicker(configuration);
}

// The caller must have set pickerController_, because the new screen is stored in it. The
// callbacks hold the plugin weakly: the plugin owns the screen, and a strong reference back could
// keep both alive for good.
void TWKCapture::presentPicker(const twk::CameraPickerConfiguration& configuration) {
  auto weak = weakSelf();
  pickerController_->screen = twk::captureBackend().presentCameraPicker(
      configuration,
      [weak](const twk::PickedMedia& info) {
        if (auto self = weak.lock()) self->imagePickerControllerDidFinishPickingMediaWithInfo(info);
      },
      [weak] {
        if (auto self = weak.lock()) self->imagePickerControllerDidCancel();
      });
}

// Only an explicit refusal or restriction raises the alert; a permission not yet decided passes
// without one.
void TWKCapture::checkCameraAccess() {
  const auto status = twk::captureBackend().cameraAuthorizationStatus();
  if (status == twk::CameraAuthorizationStatus::Restricted || status == twk::CameraAuthorizationStatus::Denied) {
    auto weak = weakSelf();
    // Posted rather than shown here, because the caller presents the camera screen only after this
    // returns.
    twk::mainRunLoop().post([weak] {
      if (auto self = weak.lock()) self->showPermissionAlert();
    });
  }
}

// The alert's title is the app's display name, or empty when the bundle has none. The buttons are
// known by position afterwards, so changing their order changes what a press does.
void TWKCapture::showPermissionAlert() {
  auto bundle = twk::Bundle::mainBundle();
  twk::Alert alert{
      bundle ? bundle->stringForInfoDictionaryKey("CFBundleDisplayName").value_or("") : std::string(),
      localized("Access to the camera has been prohibited; please enable it in the Settings app to continue."),
      {localized("OK"), localized("Settings")},
      std::nullopt};
  auto weak = weakSelf();
  twk::webUIPresenter().presentAlert(alert, [weak](const twk::AlertAnswer& pressed) {
    if (auto self = weak.lock()) self->alertViewClickedButtonAtIndex(pressed.buttonIndex);
  });
}

// Both buttons end the capture with CAPTURE_PERMISSION_DENIED; the second one opens the camera
// settings first.
void TWKCapture::alertViewClickedButtonAtIndex(std::size_t buttonIndex) {
  if (buttonIndex == 1) twk::captureBackend().openCameraSettings();
  inUse_ = false;
  // The screen may have delivered already; its command has its answer then.
  if (pickerController_) finishPicker(errorResult(TWKCommandStatusError, CAPTURE_PERMISSION_DENIED));
}

// Needs a picker in place. It is moved out before the screen is dismissed and the answer sent, so
// a report that arrives during either finds no command, and a capture started from the answer is
// not refused as busy. The local keeps the screen and the callback id alive until both steps are
// done.
void TWKCapture::finishPicker(const TWKPluginResult::Ptr& result) {
  auto picker = std::move(pickerController_);
  pickerController_.reset();
  if (picker->screen) picker->screen->dismiss();
  answer(result, picker->callbackId);
}

// What was delivered decides, not what the command asked for. A missing media type counts as an
// image. An image type without a picture, a movie without a path, or another type such as
// "public.audio" leaves the result empty and becomes CAPTURE_INTERNAL_ERR.
void TWKCapture::imagePickerControllerDidFinishPickingMediaWithInfo(const twk::PickedMedia& info) {
  if (!pickerController_) return;
  TWKPluginResult::Ptr result;
  if (!info.mediaType || *info.mediaType == twk::kUTTypeImage) {
    if (info.originalImage) result = processImage(*info.originalImage, pickerController_->mimeType);
  } else if (*info.mediaType == twk::kUTTypeMovie && info.mediaPath && !info.mediaPath->empty()) {
    // The picker has already written the movie, so the file is described where it lies and not
    // copied.
    result = TWKPluginResult::resultWithStatusMessageAsArray(
        TWKCommandStatusOK, Json::array({getMediaDictionaryFromPath(*info.mediaPath, std::nullopt)}));
  }
  if (!result) result = errorResult(TWKCommandStatusError, CAPTURE_INTERNAL_ERR);
  finishPicker(result);
}

void TWKCapture::imagePickerControllerDidCancel() {
  if (!pickerController_) return;
  finishPicker(errorResult(TWKCommandStatusError, CAPTURE_NO_MEDIA_FILES));
}

// Counts from 1 on every call, so gaps are filled: with photo_001 and photo_003 in the folder the
// answer is photo_002. After 999 the number simply grows to four digits. The name is only found
// free, not reserved, and a folder that does not exist makes the first name look free; the write
// then fails in processImage.
std::string TWKCapture::nextPhotoPath() const {
  auto& files = twk::FileManager::defaultManager();
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "photo_%03d.jpg", number);
    std::string path = twk::formatLogLine("%@/%@", {directories_.temporary, std::string(name)});
    if (!files.fileExistsAtPath(path)) return path;
  }
}

TWKPluginResult::Ptr TWKCapture::processImage(const twk::CapturedImage& image,
                                              const std::optional<std::string>& mimeType) {
  // An absent mimeType compares unequal to "image/png", so JPEG is the default.
  auto data = mimeType == "image/png" ? image.pngData() : image.jpegData(kJpegQuality);
  std::optional<std::string> failure;
  const std::string path = nextPhotoPath();
  if (!data) {
    failure = data.error().description;
  } else {
    // Queued before the temporary file is written, so the library gets the photo even when that
    // write fails. The extension follows the data here, while the temporary file is named .jpg in
    // both cases.
    saveToPhotoLibrary(data.value(), mimeType == "image/png" ? "png" : "jpg");
    // Written beside the final name and renamed in one step: a full or read-only
    // folder leaves no part of a photo behind.
    auto writer = twk::AtomicFileWriter::toPath(path);
    // The steps run in order and stop at the first failure, whose text goes to the log; the page
    // sees only the code.
    if (!writer) {
      failure = writer.error().description;
    } else if (auto written = writer->write(data.value()); !written) {
      failure = written.error().description;
    } else if (auto committed = writer->commit(); !committed) {
      failure = committed.error().description;
    }
  }
  if (failure) {
    twk::log("Error saving image: %@", *failure);
    return errorResult(TWKCommandStatusIOError, CAPTURE_INTERNAL_ERR);
  }
  return TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK,
                                                         Json::array({getMediaDictionaryFromPath(path, std::nullopt)}));
}

void TWKCapture::saveToPhotoLibrary(const Bytes& data, std::string_view extension) const {
  // Every photo also goes to the user's photo library, as a camera's would; the answer
  // neither waits on it nor depends on it, so the write happens off the main thread.
  twk::BackgroundQueue::shared().async([directory = directories_.pictures,
                                        bytes = std::string(reinterpret_cast<const char*>(data.data()), data.size()),
                                        extension = std::string(extension)] {
    const auto added = twk::PhotoLibrary::addPicture(directory, bytes, extension);
    if (added.failure) twk::log("Could not add the photo to the photo library: %@", *added.failure);
  });
}

Json TWKCapture::getMediaDictionaryFromPath(const std::string& path, const std::optional<std::string>& type) {
  auto file = twk::filePlugin(commandDelegate());
  Json dictionary = Json::object();
  dictionary["name"] = twk::lastPathComponent(path);
  dictionary["fullPath"] = path;
  if (file) {
    auto& files = twk::FileManager::defaultManager();
    if (auto url = file->fileSystemURLforLocalPath(files.resolvingSymlinksInPath(path))) {
      dictionary["localURL"] = url->absoluteURL();
    }
  }
  if (type) {
    dictionary["type"] = *type;
  } else if (file) {
    auto found = TWKFile::getMimeTypeFromPath(path);
    dictionary["type"] = found ? Json(*found) : Json(nullptr);
  }
  auto attributes = twk::FileManager::defaultManager().attributesOfItemAtPath(path);
  dictionary["size"] = attributes ? attributes->size : std::uint64_t{0};
  double modified = 0;
  if (attributes && attributes->modificationDate) {
    using namespace std::chrono;
    modified = duration<double, std::milli>(attributes->modificationDate->time_since_epoch()).count();
  }
  dictionary["lastModifiedDate"] = modified;
  return dictionary;
}

void TWKCapture::getFormatData(const TWKInvokedUrlCommand& command) {
  const std::string path = command.argumentAtIndex(0, Json(""), TWKArgumentClass::String)->get<std::string>();
  std::optional<std::string> mimeType;
  if (command.arguments().size() >= 2 && command.arguments()[1].is_string()) {
    mimeType = command.arguments()[1].get<std::string>();
  } else {
    if (!twk::filePlugin(commandDelegate())) {
      answer(errorResult(TWKCommandStatusError, CAPTURE_INTERNAL_ERR), command.callbackId());
      return;
    }
    mimeType = TWKFile::getMimeTypeFromPath(path);
    if (!mimeType) {
      answer(errorResult(TWKCommandStatusError, CAPTURE_INVALID_ARGUMENT), command.callbackId());
      return;
    }
  }
  auto delegate = commandDelegate();
  if (!delegate) return;
  // Reading a media file's streams takes longer than a turn of the main loop may.
  std::weak_ptr<TWKCommandDelegate> weakDelegate = delegate;
  delegate->runInBackground([weakDelegate, path, type = *mimeType, callbackId = command.callbackId()] {
    Json format = {{"codecs", nullptr}, {"bitrate", 0}, {"height", 0}, {"width", 0}, {"duration", 0}};
    if (type.find("image/") != std::string::npos) {
      if (auto media = twk::describeMedia(path); media && media->videoSize) {
        format["width"] = static_cast<long long>(media->videoSize->width);
        format["height"] = static_cast<long long>(media->videoSize->height);
      }
    } else if (type.find("video/") != std::string::npos) {
      auto media = twk::describeMedia(path);
      if (media) format["duration"] = static_cast<float>(media->duration);
      if (media && media->videoSize) {
        format["height"] = static_cast<float>(media->videoSize->height);
        format["width"] = static_cast<float>(media->videoSize->width);
      } else {
        twk::log("No video tracks found for %@", path);
      }
    } else if (type.find("audio/") != std::string::npos) {
      if (auto media = twk::describeMedia(path)) {
        format["duration"] = media->duration;
        if (media->audioBitrate) format["bitrate"] = *media->audioBitrate;
      }
    }
    if (auto target = weakDelegate.lock()) {
      target->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK, format),
                               callbackId);
    }
  });
}

// Replies by running a script in the page and sends no result to the command's callback. The audio
// entry stays null.
void TWKCapture::getMediaModes(const TWKInvokedUrlCommand&) {
  auto& backend = twk::captureBackend();
  const auto mode = [](const char* type) { return Json{{"type", type}, {"height", 0}, {"width", 0}}; };
  Json modes = {{"image", nullptr}, {"video", nullptr}, {"audio", nullptr}};
  if (backend.isCameraAvailable()) modes["image"] = Json::array({mode("image/jpeg"), mode("image/png")});
  if (contains(backend.availableCameraMediaTypes(), twk::kUTTypeMovie)) {
    modes["video"] = Json::array({mode("video/quicktime")});
  }
  if (auto delegate = commandDelegate()) {
    delegate->evalJs(twk::formatLogLine("navigator.device.capture.setSupportedModes(%@);", {modes.dump()}));
  }
}

void TWKCapture::captureAudio(const TWKInvokedUrlCommand& command) {
  const auto duration = durationOption(command);
  if (inUse_ || pickerController_) {
    answer(errorResult(TWKCommandStatusError, CAPTURE_APPLICATION_BUSY), command.callbackId());
    return;
  }
  audioRecorder_ = std::make_shared<TWKAudioRecorderViewController>(
      std::static_pointer_cast<TWKCapture>(shared_from_this()), duration, command.callbackId());
  // The controller and the flag are both in place before viewDidLoad, which may close the screen
  // at once when no recorder can be made. Set afterwards, the flag would stay up with no screen
  // behind it and every later capture would be refused.
  inUse_ = true;
  audioRecorder_->viewDidLoad();
}

void TWKCapture::audioRecorderDidClose(const TWKPluginResult::Ptr& result,
                                       const std::optional<std::string>& callbackId) {
  inUse_ = false;
  if (auto delegate = commandDelegate()) delegate->sendPluginResult(result, callbackId);
  audioRecorder_.reset();
}
