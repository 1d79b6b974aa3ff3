// Recording into wav or m4a files, after the microphone permission.
#include "platform/foundation/log.hpp"
#include "plugins/media/media_places.hpp"
#include "plugins/media/media_status.hpp"
#include "plugins/media/sound.hpp"

#include <tuple>

namespace {

// Gives an empty id when the first argument yields no string, so callers go on to an ordinary
// lookup instead of handling a missing id themselves.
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
  // Compares the text after the last dot: "memo.wav" gives "wav", "loud.WAV" gives "WAV" and falls
  // to AAC. The npos test is needed because npos + 1 wraps to 0, and a name without a dot would
  // then be compared as a whole.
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
  if (waitsForPreparation(command, &TWKSound::startRecordingAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  TWKAudioFile* audioFile = audioFileForResource(command.argumentAtIndex(1), mediaId, true, true);
  if (!audioFile || !audioFile->resourceURL) {
    const std::string path = audioFile ? audioFile->resourcePath : std::string("(null)");
    onStatus(TWKMediaError, mediaId, createAbortError(twk::formatLogLine("Could not record audio at '%@'", {path})));
    return;
  }
  // Until the recording has started or failed, the later commands for the id wait.
  const std::uint64_t ticket = beginPreparation(mediaId);
  hasAudioSession();
  if (!avSession_->answersToRecordPermission()) {
    startRecording(mediaId, ticket);
    return;
  }
  auto weak = weakSelf();
  avSession_->requestRecordPermission([weak, mediaId, ticket](bool granted) {
    auto self = weak.lock();
    if (!self) return;
    if (granted) {
      self->startRecording(mediaId, ticket);
      return;
    }
    twk::log("%@", kPermissionDenied);
    if (TWKAudioFile* record = self->recordFor(mediaId)) record->recorder = nullptr;
    self->releaseIdleSession();
    self->onStatus(TWKMediaError, mediaId, createAbortError(kPermissionDenied));
    self->endPreparation(mediaId, ticket);
  });
}

void TWKSound::startRecording(const std::string& mediaId, std::uint64_t ticket) {
  TWKAudioFile* audioFile = recordFor(mediaId);
  // Forgotten by a reset while the permission was asked: nothing left to record into.
  if (!audioFile || !audioFile->resourceURL) return endPreparation(mediaId, ticket);
  if (audioFile->recorder) {
    audioFile->recorder->stop();
    audioFile->recorder = nullptr;
  }
  if (liveRecorders() >= kMaxLiveRecorders) {
    onStatus(TWKMediaError, mediaId, createAbortError(tooManyRecordings()));
    return endPreparation(mediaId, ticket);
  }
  hasAudioSession();
  if (avSession_->category() != twk::AVAudioSessionCategoryPlayAndRecord) {
    // A category that cannot be taken leaves the one before: the activation below decides.
    std::ignore = avSession_->setCategory(twk::AVAudioSessionCategoryRecord);
  }
  if (auto activated = avSession_->setActive(true); !activated) {
    onStatus(TWKMediaError, mediaId,
             createAbortError(twk::formatLogLine("Unable to record audio: %@", {activated.error()})));
    return endPreparation(mediaId, ticket);
  }
  std::string error;
  // A record resolved for playing may name a file of the bundle, which is never written.
  const auto target = audioFile->resourceURL->isFileURL()
                          ? twk::mediaPlace(audioFile->resourceURL->path(), directories_, TWKMediaUse::Recording)
                          : std::nullopt;
  audioFile->recorder = nullptr;
  if (target) {
    auto made = twk::mediaBackend().makeAudioRecorder(*target, settingsForResource(audioFile->resourcePath));
    if (made) {
      audioFile->recorder = std::move(made).releaseValue();
    } else {
      error = made.error();
    }
  } else {
    error = "Only a file of the application's data container can be recorded into.";
  }
  auto recorder = audioFile->recorder;
  if (!recorder) {
    audioFile->recorder = nullptr;
    releaseIdleSession();
    onStatus(TWKMediaError, mediaId,
             createAbortError(twk::formatLogLine("Failed to initialize AVAudioRecorder: %@\n", {error})));
    return endPreparation(mediaId, ticket);
  }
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
  // The input starts away from the main thread; the answer comes with its first samples.
  recorder->start([weak, mediaId, ticket, weakRecorder](bool started) {
    auto self = weak.lock();
    auto starting = weakRecorder.lock();
    if (self && starting) self->recorderStarted(mediaId, ticket, starting, started);
  });
}

void TWKSound::recorderStarted(const std::string& mediaId, std::uint64_t ticket,
                               const std::shared_ptr<twk::AudioRecorder>& recorder, bool started) {
  TWKAudioFile* audioFile = recordFor(mediaId);
  if (audioFile && audioFile->recorder == recorder) {
    if (started) {
      twk::log("Started recording audio sample '%@'", audioFile->resourcePath);
      onStatus(TWKMediaState, mediaId, TWKMediaRunning);
    } else {
      audioFile->recorder = nullptr;
      releaseIdleSession();
      onStatus(TWKMediaError, mediaId, createAbortError("Failed to start recording using AVAudioRecorder"));
    }
  }
  endPreparation(mediaId, ticket);
}

size_t TWKSound::liveRecorders() const {
  size_t live = 0;
  for (const auto& [mediaId, audioFile] : soundCache_) live += audioFile.recorder && audioFile.recorder->isLive();
  return live;
}

void TWKSound::stopRecordingAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::stopRecordingAudio)) return;
  TWKAudioFile* audioFile = recordFor(mediaIdOf(command));
  if (!audioFile || !audioFile->recorder) return;
  twk::log("Stopped recording audio sample '%@'", audioFile->resourcePath);
  audioFile->recorder->stop();
}

void TWKSound::pauseRecordingAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::pauseRecordingAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  TWKAudioFile* audioFile = recordFor(mediaId);
  if (!audioFile || !audioFile->recorder) return;
  twk::log("Paused recording audio sample '%@'", audioFile->resourcePath);
  audioFile->recorder->pause();
  onStatus(TWKMediaState, mediaId, TWKMediaPaused);
}

void TWKSound::resumeRecordingAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::resumeRecordingAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  TWKAudioFile* audioFile = recordFor(mediaId);
  if (!audioFile || !audioFile->recorder) return;
  twk::log("Resumed recording audio sample '%@'", audioFile->resourcePath);
  audioFile->recorder->record();
  onStatus(TWKMediaState, mediaId, TWKMediaRunning);
}

void TWKSound::getCurrentAmplitudeAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::getCurrentAmplitudeAudio)) return;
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
