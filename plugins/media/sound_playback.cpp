// Playback: files with one player per record, network sources with the one stream
// player the plug-in keeps.
#include "platform/foundation/log.hpp"
#include "platform/foundation/user_defaults_values.hpp"
#include "plugins/file/file_plugin_road.hpp"
#include "plugins/media/media_status.hpp"
#include "plugins/media/sound.hpp"

#include <cmath>
#include <tuple>

namespace {

// A command without a usable id yields "", which most actions look up like any other key; release
// uses hasMediaId to tell the two apart.
std::string mediaIdOf(const TWKInvokedUrlCommand& command) {
  auto id = command.argumentAtIndex(0, std::nullopt, TWKArgumentClass::String);
  return id ? id->get<std::string>() : std::string();
}

bool hasMediaId(const TWKInvokedUrlCommand& command) {
  return command.argumentAtIndex(0, std::nullopt, TWKArgumentClass::String).has_value();
}

std::string tooManyPlayers() {
  return "Too many players at once: at most " + std::to_string(TWKSound::kMaxLivePlayers) +
         " media can be playing or paused; stop or release one first.";
}

// Cuts durations and positions to whole milliseconds: 1.23456 becomes 1.235.
double roundedToMillisecond(double seconds) { return std::round(seconds * 1000) / 1000; }

// The player and its item have separate states, and both must be ready before the stream is asked
// to seek.
bool isReady(const twk::StreamPlayer& stream) {
  return stream.status() == twk::MediaStatus::ReadyToPlay && stream.itemStatus() == twk::MediaStatus::ReadyToPlay;
}

}  // namespace

void TWKSound::create(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::create)) return;
  const std::string mediaId = mediaIdOf(command);
  const auto source = command.argumentAtIndex(1);
  TWKAudioFile* audioFile = audioFileForResource(source, mediaId, true, false, true);
  if (!audioFile) {
    const std::string sourceText =
        source ? (source->is_string() ? source->get<std::string>() : source->dump()) : "(null)";
    onStatus(TWKMediaError, mediaId,
             createAbortError(twk::formatLogLine("Failed to initialize Media file with path %@", {sourceText})));
    return;
  }
  const bool twkfileSource =
      source && source->is_string() && twk::fileURLForm(source->get<std::string>()) == twk::FileURLForm::Twkfile;
  // A source that resolved to nothing makes no stream: there is nothing to read.
  if (audioFile->resourceURL && !audioFile->resourceURL->isFileURL() && !twkfileSource) {
    setUpStream(*audioFile->resourceURL);
  }
  currMediaId_ = mediaId;
  if (auto delegate = commandDelegate()) {
    delegate->sendPluginResult(TWKPluginResult::resultWithStatus(TWKCommandStatusOK), command.callbackId());
  }
}

// Replaces the stream player of whichever id had one before. Only create calls this, so a network
// source has to pass through create before its start; otherwise prepareToPlay finds nothing to
// play and the start ends in an error.
void TWKSound::setUpStream(const twk::Url& url) {
  avPlayer_ = twk::mediaBackend().makeStreamPlayer(url);
  auto weak = weakSelf();
  // The id is read when the handler runs, not when it is set, so the message goes to the id
  // created or started last. The weak pointer lets a late callback find the plug-in gone and do
  // nothing.
  avPlayer_->setPlayedToEndHandler([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->releaseIdleSession();
    if (self->currMediaId_) self->onStatus(TWKMediaState, *self->currMediaId_, TWKMediaStopped);
  });
  avPlayer_->setStalledHandler([] { twk::log("Stalled playback"); });
  // A stream that breaks off ends unsuccessfully, as a file whose playback fails does.
  avPlayer_->setFailedHandler([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->releaseIdleSession();
    if (self->currMediaId_)
      self->onStatus(TWKMediaError, *self->currMediaId_, createMediaErrorWithCode(TWKMediaErrDecode, ""));
  });
}

bool TWKSound::prepareToPlay(TWKAudioFile& audioFile, const std::string& mediaId) {
  if (audioFile.player) {
    auto weak = weakSelf();
    std::weak_ptr<twk::AudioPlayer> weakPlayer = audioFile.player;
    audioFile.player->setFinishHandler([weak, weakPlayer, mediaId](bool successfully) {
      auto self = weak.lock();
      if (!self) return;
      TWKAudioFile* record = self->recordFor(mediaId);
      if (!record || record->player != weakPlayer.lock()) return;
      twk::log("Finished playing audio sample '%@'", record->resourcePath);
      if (successfully) {
        record->player->setCurrentTime(0);
        self->onStatus(TWKMediaState, mediaId, TWKMediaStopped);
      } else {
        self->onStatus(TWKMediaError, mediaId, createMediaErrorWithCode(TWKMediaErrDecode, ""));
      }
      self->releaseIdleSession();
    });
  }
  // With a stream player, the stream is what plays.
  if (avPlayer_) return false;
  return !audioFile.player || !audioFile.player->prepareToPlay();
}

void TWKSound::openPlayer(const std::string& mediaId, const TWKAudioFile& audioFile,
                          const TWKInvokedUrlCommand& start) {
  const std::uint64_t ticket = beginPreparation(mediaId);
  ++opensInFlight_;
  auto weak = weakSelf();
  twk::mediaBackend().openAudioPlayer(
      audioFile.resourceURL->path(),
      [weak, mediaId, ticket, start](std::shared_ptr<twk::AudioPlayer> player, const std::string& error) {
        if (auto self = weak.lock()) self->playerOpened(mediaId, ticket, start, std::move(player), error);
      });
}

void TWKSound::playerOpened(const std::string& mediaId, std::uint64_t ticket, const TWKInvokedUrlCommand& start,
                            std::shared_ptr<twk::AudioPlayer> player, const std::string& error) {
  --opensInFlight_;
  auto preparation = preparing_.find(mediaId);
  // A reset forgot this open (and what waited for it).
  if (preparation == preparing_.end() || preparation->second.ticket != ticket) return;
  if (TWKAudioFile* audioFile = recordFor(mediaId); audioFile && !audioFile->player) {
    if (!player) {
      twk::log("Failed to initialize AVAudioPlayer: %@\n", error);
      releaseIdleSession();
      onStatus(TWKMediaError, mediaId, createMediaErrorWithCode(TWKMediaErrNoneSupported, ""));
    } else {
      audioFile->player = std::move(player);
      if (prepareToPlay(*audioFile, mediaId)) {
        onStatus(TWKMediaError, mediaId, createMediaErrorWithCode(TWKMediaErrNoneSupported, ""));
      } else {
        startPlaying(*audioFile, mediaId, start);
      }
    }
  }
  endPreparation(mediaId, ticket);
}

bool TWKSound::waitsForPreparation(const TWKInvokedUrlCommand& command, Action action) {
  auto preparation = preparing_.find(mediaIdOf(command));
  if (preparation == preparing_.end()) return false;
  preparation->second.waiting.emplace_back(action, command);
  return true;
}

std::uint64_t TWKSound::beginPreparation(const std::string& mediaId) {
  const std::uint64_t ticket = ++preparationTickets_;
  preparing_[mediaId] = Preparation{ticket, {}};
  return ticket;
}

void TWKSound::endPreparation(const std::string& mediaId, std::uint64_t ticket) {
  auto preparation = preparing_.find(mediaId);
  if (preparation == preparing_.end() || preparation->second.ticket != ticket) return;
  auto waiting = std::move(preparation->second.waiting);
  preparing_.erase(preparation);
  for (const auto& [action, command] : waiting) (this->*action)(command);
}

size_t TWKSound::livePlayers() const {
  // A file being opened is on its way to play: it counts, so that a flood of starts
  // queues no more reading than the bound lets play.
  size_t live = opensInFlight_;
  for (const auto& [mediaId, audioFile] : soundCache_) live += audioFile.player && audioFile.player->isLive();
  return live;
}

void TWKSound::startPlayingAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::startPlayingAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  TWKAudioFile* audioFile = audioFileForResource(command.argumentAtIndex(1), mediaId, true, false);
  if (!audioFile || !audioFile->resourceURL) return;
  if (!audioFile->player && audioFile->resourceURL->isFileURL()) {
    if (!avPlayer_ && livePlayers() >= kMaxLivePlayers) {
      onStatus(TWKMediaError, mediaId, createMediaErrorWithCode(TWKMediaErrNoneSupported, tooManyPlayers()));
      return;
    }
    // The file is read away from the main thread; the start goes on once it is.
    openPlayer(mediaId, *audioFile, command);
    return;
  }
  if (!audioFile->player && prepareToPlay(*audioFile, mediaId)) {
    onStatus(TWKMediaError, mediaId, createMediaErrorWithCode(TWKMediaErrNoneSupported, ""));
    return;
  }
  startPlaying(*audioFile, mediaId, command);
}

void TWKSound::startPlaying(TWKAudioFile& audioFile, const std::string& mediaId, const TWKInvokedUrlCommand& command) {
  currMediaId_ = mediaId;
  if (!avPlayer_ && !audioFile.player->isLive() && livePlayers() >= kMaxLivePlayers) {
    onStatus(TWKMediaError, mediaId, createMediaErrorWithCode(TWKMediaErrNoneSupported, tooManyPlayers()));
    return;
  }

  const auto options = command.argumentAtIndex(2, std::nullopt, TWKArgumentClass::Dictionary);
  hasAudioSession();
  bool lockedScreenPlayback = true;
  if (options && options->contains("playAudioWhenScreenIsLocked") &&
      (*options)["playAudioWhenScreenIsLocked"].is_boolean()) {
    lockedScreenPlayback = (*options)["playAudioWhenScreenIsLocked"].get<bool>();
  }
  // A category that cannot be taken leaves the one before: the activation below decides.
  std::ignore = avSession_->setCategory(lockedScreenPlayback ? twk::AVAudioSessionCategoryPlayback
                                                             : twk::AVAudioSessionCategorySoloAmbient);
  if (auto activated = avSession_->setActive(true); !activated) {
    twk::log("Unable to play audio: %@", activated.error());
    onStatus(TWKMediaError, mediaId, createMediaErrorWithCode(TWKMediaErrNoneSupported, ""));
    return;
  }
  twk::log("Playing audio sample '%@'", audioFile.resourcePath);
  double duration = 0;
  if (avPlayer_) {
    if (avPlayer_->status() == twk::MediaStatus::Failed) {
      onStatus(TWKMediaError, mediaId, createMediaErrorWithCode(TWKMediaErrNoneSupported, ""));
      return;
    }
    const auto streamDuration = avPlayer_->duration();
    if (!streamDuration) twk::log("Duration is infifnite, setting it to -1");
    duration = streamDuration.value_or(-1);
    if (audioFile.rate) {
      twk::log("Playing stream with AVPlayer & custom rate");
      avPlayer_->setRate(static_cast<float>(*audioFile.rate));
    } else {
      twk::log("Playing stream with AVPlayer & default rate");
      avPlayer_->play();
    }
  } else {
    auto& player = *audioFile.player;
    long loops = 0;
    if (options && options->contains("numberOfLoops") && (*options)["numberOfLoops"].is_number()) {
      loops = (*options)["numberOfLoops"].get<long>() - 1;
    }
    player.setNumberOfLoops(loops);
    if (player.isPlaying()) {
      player.stop();
      player.setCurrentTime(0);
    }
    if (audioFile.volume) player.setVolume(static_cast<float>(*audioFile.volume));
    player.setEnableRate(true);
    if (audioFile.rate) player.setRate(static_cast<float>(*audioFile.rate));
    if (!player.play()) {
      onStatus(TWKMediaError, mediaId, createMediaErrorWithCode(TWKMediaErrNoneSupported, ""));
      releaseIdleSession();
      return;
    }
    duration = roundedToMillisecond(player.duration());
  }
  onStatus(TWKMediaDuration, mediaId, duration);
  onStatus(TWKMediaState, mediaId, TWKMediaRunning);
}

void TWKSound::pausePlayingAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::pausePlayingAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  TWKAudioFile* audioFile = recordFor(mediaId);
  if (!audioFile || (!audioFile->player && !avPlayer_)) return;
  twk::log("Paused playing audio sample '%@'", audioFile->resourcePath);
  if (audioFile->player) {
    audioFile->player->pause();
  } else {
    avPlayer_->pause();
  }
  onStatus(TWKMediaState, mediaId, TWKMediaPaused);
}

void TWKSound::stopPlayingAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::stopPlayingAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  TWKAudioFile* audioFile = recordFor(mediaId);
  if (audioFile && audioFile->player) {
    twk::log("Stopped playing audio sample '%@'", audioFile->resourcePath);
    audioFile->player->stop();
    audioFile->player->setCurrentTime(0);
    onStatus(TWKMediaState, mediaId, TWKMediaStopped);
  }
  if (!avPlayer_) return;
  if (isReady(*avPlayer_)) {
    if (avPlayer_->isSeekable()) {
      std::weak_ptr<twk::StreamPlayer> weakStream = avPlayer_;
      avPlayer_->seekTo(0, [weakStream](bool finished) {
        if (auto stream = weakStream.lock(); stream && finished) stream->pause();
      });
    } else {
      // A seek the server cannot serve would break the stream off: it only stops here.
      avPlayer_->pause();
    }
    onStatus(TWKMediaState, mediaId, TWKMediaStopped);
  } else {
    onStatus(TWKMediaError, mediaId,
             createMediaErrorWithCode(TWKMediaErrNoneActive,
                                      "Cannot service stop request until the avPlayer is in "
                                      "'AVPlayerStatusReadyToPlay' state."));
  }
}

void TWKSound::seekToAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::seekToAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  const double target = twk::doubleValue(command.argumentAtIndex(1, 0).value()) / 1000;
  TWKAudioFile* audioFile = recordFor(mediaId);
  if (audioFile && audioFile->player) {
    auto& player = *audioFile->player;
    if (target >= player.duration()) {
      player.stop();
      player.setCurrentTime(0);
      onStatus(TWKMediaState, mediaId, TWKMediaStopped);
    } else {
      // A negative target starts from the beginning.
      player.setCurrentTime(std::max(0.0, target));
      onStatus(TWKMediaPosition, mediaId, target);
    }
    return;
  }
  if (!avPlayer_) return;
  // A stream whose server cannot serve ranges cannot seek either.
  if (isReady(*avPlayer_) && avPlayer_->isSeekable()) {
    const bool wasPlaying = avPlayer_->rate() > 0 && !avPlayer_->hasError();
    std::weak_ptr<twk::StreamPlayer> weakStream = avPlayer_;
    avPlayer_->seekTo(std::max(0.0, target), [weakStream, wasPlaying](bool) {
      if (auto stream = weakStream.lock(); stream && wasPlaying) stream->play();
    });
  } else {
    onStatus(TWKMediaError, mediaId,
             createAbortError("AVPlayerItem cannot service a seek request with a completion handler until its "
                              "status is AVPlayerItemStatusReadyToPlay."));
  }
}

void TWKSound::setVolume(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::setVolume)) return;
  TWKAudioFile* audioFile = recordFor(mediaIdOf(command));
  if (!audioFile) return;
  const double volume = twk::doubleValue(command.argumentAtIndex(1, 1.0).value());
  audioFile->volume = volume;
  if (audioFile->player) {
    audioFile->player->setVolume(static_cast<float>(volume));
  } else if (volume >= 0.0 && volume <= 1.0) {
    if (avPlayer_) avPlayer_->setVolume(static_cast<float>(volume));
  } else {
    twk::log("The value must be within the range of 0.0 to 1.0");
  }
}

void TWKSound::setRate(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::setRate)) return;
  TWKAudioFile* audioFile = recordFor(mediaIdOf(command));
  if (!audioFile) return;
  const double rate = twk::doubleValue(command.argumentAtIndex(1, 1.0).value());
  audioFile->rate = rate;
  if (audioFile->player) {
    audioFile->player->setEnableRate(true);
    audioFile->player->setRate(static_cast<float>(rate));
  }
  if (avPlayer_) avPlayer_->setRate(static_cast<float>(rate));
}

void TWKSound::getCurrentPositionAudio(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::getCurrentPositionAudio)) return;
  const std::string mediaId = mediaIdOf(command);
  double position = -1;
  TWKAudioFile* audioFile = recordFor(mediaId);
  if (audioFile && audioFile->player && audioFile->player->isPlaying()) {
    position = roundedToMillisecond(audioFile->player->currentTime());
  }
  if (avPlayer_) position = avPlayer_->currentTime();
  onStatus(TWKMediaPosition, mediaId, position);
  if (auto delegate = commandDelegate()) {
    delegate->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsDouble(TWKCommandStatusOK, position),
                               command.callbackId());
  }
}

void TWKSound::release(const TWKInvokedUrlCommand& command) {
  if (waitsForPreparation(command, &TWKSound::release)) return;
  if (!hasMediaId(command)) return;
  const std::string mediaId = mediaIdOf(command);
  auto found = soundCache_.find(mediaId);
  if (found == soundCache_.end()) return;
  TWKAudioFile& audioFile = found->second;
  if (audioFile.player && audioFile.player->isPlaying()) audioFile.player->stop();
  // Paused or running, the recording is completed (and reports state 4) before it goes.
  if (audioFile.recorder) audioFile.recorder->stop();
  if (avPlayer_) {
    avPlayer_->pause();
    avPlayer_ = nullptr;
  }
  // The record goes first, so that the idle test no longer counts its player.
  soundCache_.erase(found);
  if (releaseIdleSession()) avSession_ = nullptr;
  twk::log("Media with id %@ released", mediaId);
}
