#include "plugins/capture/audio_recorder_view_controller.hpp"

#include "host/command_status.hpp"
#include "platform/capture/capture_backend.hpp"
#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/log.hpp"
#include "platform/media/media_backend.hpp"
#include "plugins/capture/capture_error.hpp"

#include <cstdio>
#include <tuple>

namespace {

constexpr double kTickSeconds = 0.5;
constexpr double kAnnouncementDelay = 0.5;

void restoreSession() {
  auto& session = twk::mediaBackend().sharedAudioSession();
  // Best effort: the recorder has ended either way, and a session that stays as it was
  // harms nothing.
  std::ignore = session.setCategory(twk::AVAudioSessionCategoryPlayAndRecord);
  std::ignore = session.setActive(false);
}

}  // namespace

TWKAudioRecorderViewController::TWKAudioRecorderViewController(std::shared_ptr<TWKAudioRecorderOwner> owner,
                                                               std::optional<double> duration,
                                                               std::optional<std::string> callbackId)
    : owner_(owner),
      duration_(duration),
      callbackId_(std::move(callbackId)),
      errorCode_(CAPTURE_NO_MEDIA_FILES),
      isTimed_(duration.has_value()) {}

TWKAudioRecorderViewController::~TWKAudioRecorderViewController() { cancelTimers(); }

// Minutes are not split into hours: 9 gives "0:09", 75 gives "1:15" and 3600 gives "60:00".
std::string TWKAudioRecorderViewController::formatTime(int seconds) {
  char text[32];
  if (seconds >= 60) {
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "0:%02d", seconds);
  }
  return text;
}

std::string TWKAudioRecorderViewController::nextClipPath() const {
  auto owner = owner_.lock();
  const std::string folder = owner ? owner->clipFolder() : std::string();
  auto& files = twk::FileManager::defaultManager();
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "audio_%03d.wav", number);
    std::string path = twk::formatLogLine("%@/%@", {folder, std::string(name)});
    if (!files.fileExistsAtPath(path)) return path;
  }
}

void TWKAudioRecorderViewController::viewDidLoad() {
  std::weak_ptr<TWKAudioRecorderViewController> weak = weak_from_this();
  screen_ = twk::captureBackend().presentAudioRecorderScreen({[weak] {
                                                                if (auto self = weak.lock()) self->processButton();
                                                              },
                                                              [weak] {
                                                                if (auto self = weak.lock()) self->dismissAudioView();
                                                              }});
  screen_->setTimeText("0:00");
  screen_->setRecording(false);
  clipPath_ = nextClipPath();
  if (!makeRecorder()) {
    dismissAudioView();
    return;
  }
  screen_->setRecordEnabled(true);
  screen_->setDoneEnabled(true);
}

bool TWKAudioRecorderViewController::makeRecorder() {
  auto made = twk::mediaBackend().makeAudioRecorder(clipPath_, twk::AudioRecorderSettings{});
  avRecorder_ = made.valueOr(nullptr);
  if (!made) {
    twk::log("Failed to initialize AVAudioRecorder: %@\n", made.error());
    errorCode_ = CAPTURE_INTERNAL_ERR;
    return false;
  }
  recorderUsed_ = false;
  std::weak_ptr<TWKAudioRecorderViewController> weak = weak_from_this();
  avRecorder_->setFinishHandler([weak](bool successfully) {
    auto self = weak.lock();
    if (!self) return;
    if (!successfully && !self->stopRequested_) {
      self->audioRecorderEncodeErrorDidOccur();
    } else {
      self->audioRecorderDidFinishRecording(successfully);
    }
  });
  return true;
}

void TWKAudioRecorderViewController::processButton() {
  if (closed_) return;
  if (recording_) {
    stopRequested_ = true;
    // A take stopped by hand is not announced as a completed timed recording.
    isTimed_ = false;
    avRecorder_->stop();
    return;
  }
  screen_->setRecording(true);
  // The button stays disabled while the permission answer is pending, so a second press cannot
  // start another take.
  screen_->setRecordEnabled(false);
  auto& session = twk::mediaBackend().sharedAudioSession();
  if (!session.answersToRecordPermission()) {
    startRecording();
    return;
  }
  std::weak_ptr<TWKAudioRecorderViewController> weak = weak_from_this();
  session.requestRecordPermission([weak](bool granted) {
    auto self = weak.lock();
    // The answer can arrive after the screen was closed; recording must not start then.
    if (!self || self->closed_) return;
    if (!granted) {
      twk::log("Error creating audio session, microphone permission denied.");
      self->errorCode_ = CAPTURE_INTERNAL_ERR;
      self->dismissAudioView();
      return;
    }
    self->startRecording();
  });
}

void TWKAudioRecorderViewController::startRecording() {
  auto& session = twk::mediaBackend().sharedAudioSession();
  if (!session.setCategory(twk::AVAudioSessionCategoryRecord) || !session.setActive(true)) {
    errorCode_ = CAPTURE_INTERNAL_ERR;
    dismissAudioView();
    return;
  }
  // A finished recorder has completed its file; the next clip replaces it.
  if (recorderUsed_ && !makeRecorder()) {
    dismissAudioView();
    return;
  }
  stopRequested_ = false;
  recorderUsed_ = true;
  // The input starts away from the main thread; the screen records once it delivers.
  screen_->setRecordEnabled(false);
  std::weak_ptr<TWKAudioRecorderViewController> weak = weak_from_this();
  avRecorder_->start([weak, recorder = std::weak_ptr<twk::AudioRecorder>(avRecorder_)](bool started) {
    auto self = weak.lock();
    if (self && !self->closed_ && self->avRecorder_ == recorder.lock()) self->recordingStarted(started);
  });
}

void TWKAudioRecorderViewController::recordingStarted(bool started) {
  if (!started) {
    // An input that delivers nothing would otherwise leave the screen recording for ever.
    twk::log("error recording audio");
    errorCode_ = CAPTURE_INTERNAL_ERR;
    dismissAudioView();
    return;
  }
  recording_ = true;
  isTimed_ = duration_.has_value();
  if (duration_) {
    std::weak_ptr<TWKAudioRecorderViewController> weak = weak_from_this();
    limit_ = twk::mainRunLoop().postDelayed(*duration_, [weak] {
      auto self = weak.lock();
      if (!self) return;
      self->limit_.reset();
      if (!self->recording_) return;
      self->stopRequested_ = true;
      self->avRecorder_->stop();
    });
  }
  startedAt_ = twk::mainRunLoop().now();
  screen_->setTimeText("0.00");
  scheduleTick();
  screen_->setRecordEnabled(true);
  screen_->setDoneEnabled(false);
}

// Each tick schedules the next one, so the chain runs until cancelTimers breaks it.
void TWKAudioRecorderViewController::scheduleTick() {
  std::weak_ptr<TWKAudioRecorderViewController> weak = weak_from_this();
  timer_ = twk::mainRunLoop().postDelayed(kTickSeconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->timer_.reset();
    self->updateTime();
    self->scheduleTick();
  });
}

void TWKAudioRecorderViewController::updateTime() {
  if (!recording_) return;
  // Elapsed time comes from the clock, not from counting ticks, so late ticks add no drift. The
  // cast drops the fraction: 61.9 seconds show as "1:01".
  screen_->setTimeText(formatTime(static_cast<int>(twk::mainRunLoop().now() - startedAt_)));
}

// Can be called repeatedly, since the handles are emptied after cancelling.
void TWKAudioRecorderViewController::cancelTimers() {
  if (timer_) twk::mainRunLoop().cancel(*timer_);
  if (limit_) twk::mainRunLoop().cancel(*limit_);
  timer_.reset();
  limit_.reset();
}

void TWKAudioRecorderViewController::stopRecordingCleanup() {
  if (avRecorder_ && avRecorder_->isRecording()) {
    stopRequested_ = true;
    avRecorder_->stop();
  }
  screen_->setRecording(false);
  screen_->setRecordEnabled(true);
  screen_->setDoneEnabled(true);
  restoreSession();
  if (duration_ && isTimed_) {
    // The delayed announcement holds the screen weakly and does not need the controller.
    std::weak_ptr<twk::AudioRecorderScreen> screen = screen_;
    twk::mainRunLoop().postDelayed(kAnnouncementDelay, [screen] {
      if (auto shown = screen.lock()) shown->announce("timed recording complete");
    });
  }
}

void TWKAudioRecorderViewController::audioRecorderDidFinishRecording(bool successfully) {
  recording_ = false;
  cancelTimers();
  stopRecordingCleanup();
  auto owner = owner_.lock();
  if (successfully && owner) {
    pluginResult_ = TWKPluginResult::resultWithStatusMessageAsArray(
        TWKCommandStatusOK, Json::array({owner->getMediaDictionaryFromPath(clipPath_, "audio/wav")}));
  } else {
    pluginResult_ =
        TWKPluginResult::resultWithStatusMessageToErrorObject(TWKCommandStatusIOError, CAPTURE_INTERNAL_ERR);
  }
}

void TWKAudioRecorderViewController::audioRecorderEncodeErrorDidOccur() {
  recording_ = false;
  cancelTimers();
  stopRecordingCleanup();
  twk::log("error recording audio");
  pluginResult_ = TWKPluginResult::resultWithStatusMessageToErrorObject(TWKCommandStatusIOError, CAPTURE_INTERNAL_ERR);
  dismissAudioView();
}

// Shared ending of both ways to close. closed_ is set first, so later button presses and
// permission answers do nothing.
void TWKAudioRecorderViewController::closeScreen() {
  closed_ = true;
  cancelTimers();
  if (screen_) screen_->close();
  avRecorder_.reset();
  restoreSession();
}

void TWKAudioRecorderViewController::dismissAudioView() {
  if (closed_) return;
  auto keep = shared_from_this();
  // Closing the window while recording completes the clip first, so that the answer
  // describes a whole file.
  if (recording_) {
    stopRequested_ = true;
    isTimed_ = false;
    avRecorder_->stop();
  }
  closeScreen();
  if (!pluginResult_) {
    pluginResult_ =
        TWKPluginResult::resultWithStatusMessageToErrorObject(TWKCommandStatusError, static_cast<int>(errorCode_));
  }
  if (auto owner = owner_.lock()) owner->audioRecorderDidClose(pluginResult_, callbackId_);
}

// Closes without sending a result, clearing the command's in-use flag or notifying the command.
void TWKAudioRecorderViewController::closeWithoutAnswer() {
  if (closed_) return;
  if (recording_) {
    stopRequested_ = true;
    avRecorder_->stop();
  }
  closeScreen();
}
