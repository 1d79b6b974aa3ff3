// Recording into wav or m4a files, after the microphone permission.
#include "platform/foundation/log.hpp"
#include "plugins/media/media_places.hpp"
#include "plugins/media/media_status.hpp"
#include "plugins/media/sound.hpp"

namespace {

std::string mediaIdOf(const TWKInvokedUrlCommand& command) {
  auto id = command.argumentAtIndex(0, std::nullopt, TWKArgumentClass::String);
  return id ? id->get<std::string>() : std::string();
}

std::string tooManyRecordings() {
  return "Too many recordings at once: at most " + std::to_string(TWKSound::kMaxLiveRecorders) +
         " can be running or paused; stop or release one first.";
}

constexpr const char* kPermissionDenied = "Error creating audio session, microphone permission denied.";

// Only the exact lower-case "wav" records PCM; every other accepted extension records AAC.
twk::AudioRecorderSettings settingsForResource(const std::string& resourcePath) {
  const auto dot = resourcePath.rfind('.');
  twk::AudioRecorderSettings settings;
  settings.sampleRate = 44100;
  settings.numberOfChannels = 1;
  if (dot != std::string::npos && resourcePath.substr(dot + 1) == "wav") {
    settings.formatID = twk::kAudioFormatLinearPCM;
    settings.linearPCMBitDepth = 16;
    settings.linearPCMIsBigEndian = false;
    settings.linearPCMIsFloat = false;
  } else {
    settings.formatID = twk::kAudioFormatMPEG4AAC;
    settings.encoderAudioQuality = twk::AVAudioQualityMedium;
  }
  return settings;
}

}  // namespace

void TWKSound::startRecordingAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForOpening(command, &TWKSound::startRecordingAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  TWKAudioFile* audioFile = audioFileForResource(command.argumentAtIndex(1), mediaId, true, true);
  if (!audioFile || !audioFile->resourceURL) {
    const std::string path = audioFile ? audioFile->resourcePath : std::string("(null)");
    onStatus(TWKMediaError, mediaId, createAbortError(twk::formatLogLine("Could not record audio at '%@'", {path})));
    return;
  }
  hasAudioSession();
  if (!avSession_->answersToRecordPermission()) {
    startRecording(mediaId);
    return;
  }
  auto weak = weakSelf();
  avSession_->requestRecordPermission([weak, mediaId](bool granted) {
    auto self = weak.lock();
    if (!self) return;
    if (granted) {
      self->startRecording(mediaId);
      return;
    }
    twk::log("%@", kPermissionDenied);
    if (TWKAudioFile* record = self->recordFor(mediaId)) record->recorder = nullptr;
    self->releaseIdleSession();
    self->onStatus(TWKMediaError, mediaId, createAbortError(kPermissionDenied));
  });
}

void TWKSound::startRecording(const std::string& mediaId) {
  TWKAudioFile* audioFile = recordFor(mediaId);
  // Released while the permission was asked: nothing left to record into.
  if (!audioFile || !audioFile->resourceURL) return;
  if (audioFile->recorder) {
    audioFile->recorder->stop();
    audioFile->recorder = nullptr;
  }
  if (liveRecorders() >= kMaxLiveRecorders) {
    onStatus(TWKMediaError, mediaId, createAbortError(tooManyRecordings()));
    return;
  }
  hasAudioSession();
  std::string reason;
  if (avSession_->category() != twk::AVAudioSessionCategoryPlayAndRecord) {
    avSession_->setCategory(twk::AVAudioSessionCategoryRecord, reason);
  }
  if (!avSession_->setActive(true, reason)) {
    onStatus(TWKMediaError, mediaId, createAbortError(twk::formatLogLine("Unable to record audio: %@", {reason})));
    return;
  }
  std::string error;
  // A record resolved for playing may name a file of the bundle, which is never written.
  const auto target = audioFile->resourceURL->isFileURL()
                          ? twkMediaPlace(audioFile->resourceURL->path(), directories_, TWKMediaUse::Recording)
                          : std::nullopt;
  if (target) {
    audioFile->recorder =
        twk::mediaBackend().makeAudioRecorder(*target, settingsForResource(audioFile->resourcePath), error);
  } else {
    audioFile->recorder = nullptr;
    error = "Only a file of the application's data container can be recorded into.";
  }
  std::string errorText;
  if (auto recorder = audioFile->recorder) {
    auto weak = weakSelf();
    std::weak_ptr<twk::AudioRecorder> weakRecorder = recorder;
    recorder->setFinishHandler([weak, weakRecorder, mediaId](bool successfully) {
      auto self = weak.lock();
      if (!self) return;
      if (TWKAudioFile* record = self->recordFor(mediaId)) {
        twk::log("Finished recording audio sample '%@'", record->resourcePath);
      }
      if (successfully) {
        self->onStatus(TWKMediaState, mediaId, TWKMediaStopped);
      } else {
        const auto ended = weakRecorder.lock();
        self->onStatus(TWKMediaError, mediaId,
                       createMediaErrorWithCode(TWKMediaErrDecode, ended ? ended->failureReason() : ""));
      }
      self->releaseIdleSession();
    });
    recorder->setMeteringEnabled(true);
    if (recorder->record()) {
      twk::log("Started recording audio sample '%@'", audioFile->resourcePath);
      onStatus(TWKMediaState, mediaId, TWKMediaRunning);
      return;
    }
    errorText = "Failed to start recording using AVAudioRecorder";
  } else {
    errorText = twk::formatLogLine("Failed to initialize AVAudioRecorder: %@\n", {error});
  }
  audioFile->recorder = nullptr;
  releaseIdleSession();
  onStatus(TWKMediaError, mediaId, createAbortError(errorText));
}

size_t TWKSound::liveRecorders() const {
  size_t live = 0;
  for (const auto& [mediaId, audioFile] : soundCache_) live += audioFile.recorder && audioFile.recorder->isLive();
  return live;
}

void TWKSound::stopRecordingAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForOpening(command, &TWKSound::stopRecordingAudio)) return;
  TWKAudioFile* audioFile = recordFor(mediaIdOf(command));
  if (!audioFile || !audioFile->recorder) return;
  twk::log("Stopped recording audio sample '%@'", audioFile->resourcePath);
  audioFile->recorder->stop();
}

void TWKSound::pauseRecordingAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForOpening(command, &TWKSound::pauseRecordingAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  TWKAudioFile* audioFile = recordFor(mediaId);
  if (!audioFile || !audioFile->recorder) return;
  twk::log("Paused recording audio sample '%@'", audioFile->resourcePath);
  audioFile->recorder->pause();
  onStatus(TWKMediaState, mediaId, TWKMediaPaused);
}

void TWKSound::resumeRecordingAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForOpening(command, &TWKSound::resumeRecordingAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  TWKAudioFile* audioFile = recordFor(mediaId);
  if (!audioFile || !audioFile->recorder) return;
  twk::log("Resumed recording audio sample '%@'", audioFile->resourcePath);
  audioFile->recorder->record();
  onStatus(TWKMediaState, mediaId, TWKMediaRunning);
}

void TWKSound::getCurrentAmplitudeAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForOpening(command, &TWKSound::getCurrentAmplitudeAudio)) return;
  double amplitude = 0;
  TWKAudioFile* audioFile = recordFor(mediaIdOf(command));
  if (audioFile && audioFile->recorder && audioFile->recorder->isRecording()) {
    audioFile->recorder->updateMeters();
    amplitude = amplitudeForPower(audioFile->recorder->averagePowerForChannel(0));
  }
  if (auto delegate = commandDelegate()) {
    delegate->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsDouble(TWKCommandStatusOK, amplitude),
                               command.callbackId());
  }
}
