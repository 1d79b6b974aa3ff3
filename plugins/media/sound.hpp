#pragma once
// The media service (service "Media"): the page names each sound by a media id of its
// own and a source text; this plug-in keeps one record per id, resolves the source once
// (a file of the web folder, documents://, a twkfile URL, a path, the temporary folder,
// or an http(s) stream), plays files with one player per record and network sources
// with one stream player shared by all ids, records into wav or m4a files, and reports
// every change of state, duration, position and every error on the status channel.
//
// Every action, every platform callback and the registry stay on the main thread, so
// the registry needs no lock. Opening a file for playing (the backend reads it away from
// the main thread) and starting a recording (the permission, then the input's first
// samples) answer later; until they have, the later commands for that id wait, so the
// status messages of one id keep the order of its commands.
//
// Live players and recorders (those holding an output or an input) are bounded:
// `kMaxLivePlayers` files playing or paused, `kMaxLiveRecorders` recordings running or
// paused. A start beyond the bound is an error of that media, with a message that says so.
#include "host/plugin.hpp"
#include "platform/media/media_backend.hpp"
#include "plugins/file/file_directories.hpp"
#include "plugins/media/audio_file.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TWKSound : public TWKPlugin {
 public:
  static constexpr size_t kMaxLivePlayers = 16;
  static constexpr size_t kMaxLiveRecorders = 4;

  // With TWKFileDirectories::current().
  TWKSound();
  explicit TWKSound(TWKFileDirectories directories);

  const TWKActionTable& actions() const override;
  void pluginInitialize() override;
  void onMemoryWarning() override;
  void onReset() override;
  // Every recording, running or paused, is completed, so that its file is valid up to
  // this point.
  void onAppTerminate() override;
  void dispose() override;

  // Playback.
  void create(const TWKInvokedUrlCommand& command);
  void startPlayingAudio(const TWKInvokedUrlCommand& command);
  void pausePlayingAudio(const TWKInvokedUrlCommand& command);
  void stopPlayingAudio(const TWKInvokedUrlCommand& command);
  void seekToAudio(const TWKInvokedUrlCommand& command);
  void setVolume(const TWKInvokedUrlCommand& command);
  void setRate(const TWKInvokedUrlCommand& command);
  void getCurrentPositionAudio(const TWKInvokedUrlCommand& command);
  void release(const TWKInvokedUrlCommand& command);

  // Recording.
  void startRecordingAudio(const TWKInvokedUrlCommand& command);
  void stopRecordingAudio(const TWKInvokedUrlCommand& command);
  void pauseRecordingAudio(const TWKInvokedUrlCommand& command);
  void resumeRecordingAudio(const TWKInvokedUrlCommand& command);
  void getCurrentAmplitudeAudio(const TWKInvokedUrlCommand& command);

  void messageChannel(const TWKInvokedUrlCommand& command);

  // The record of `mediaId`, made (and resolved, with `validate`) from `source` when
  // there is none; status errors unless `suppressValidationErrors`. Null for an invalid
  // source.
  TWKAudioFile* audioFileForResource(const std::optional<Json>& source, const std::string& mediaId, bool validate,
                                     bool forRecording, bool suppressValidationErrors = false);
  std::optional<twk::Url> urlForPlaying(const std::string& source);
  std::optional<twk::Url> urlForRecording(const std::string& source);
  // Where a "documents://" source lies, logged as both resolutions report it.
  std::string documentsPath(const std::string& source) const;
  // The File service's path of a twkfile URL; nothing when the service cannot name one.
  std::optional<std::string> twkfilePath(const std::string& source);
  bool hasAudioSession();
  void onStatus(int type, const std::string& mediaId, const Json& value);
  bool isPlayingOrRecording() const;

  const std::map<std::string, TWKAudioFile>& soundCache() const { return soundCache_; }
  const std::optional<std::string>& currMediaId() const { return currMediaId_; }
  const std::shared_ptr<twk::StreamPlayer>& avPlayer() const { return avPlayer_; }
  bool holdsAudioSession() const { return avSession_ != nullptr; }

  // The amplitude (0 to 1) the page reads for an average power in dB.
  static double amplitudeForPower(float decibels);

 private:
  TWKAudioFile* recordFor(const std::string& mediaId);
  // Completes every recording that has not ended, running or paused.
  void finishRecordings();
  // Deactivates the session when nothing plays or records and it need not stay
  // active; true when it did.
  bool releaseIdleSession();
  using Action = void (TWKSound::*)(const TWKInvokedUrlCommand&);
  // A player being opened or a recording being started, not answered yet, and the
  // commands for its id that came after it, in order.
  struct Preparation {
    std::uint64_t ticket = 0;
    std::vector<std::pair<Action, TWKInvokedUrlCommand>> waiting;
  };

  // True on failure.
  bool prepareToPlay(TWKAudioFile& audioFile, const std::string& mediaId);
  // Opens the record's file for playing; `start` goes on once it is open.
  void openPlayer(const std::string& mediaId, const TWKAudioFile& audioFile, const TWKInvokedUrlCommand& start);
  void playerOpened(const std::string& mediaId, std::uint64_t ticket, const TWKInvokedUrlCommand& start,
                    std::shared_ptr<twk::AudioPlayer> player, const std::string& error);
  // True when `command` has to wait for a preparation of its media: it then runs once
  // the preparation has answered.
  bool waitsForPreparation(const TWKInvokedUrlCommand& command, Action action);
  std::uint64_t beginPreparation(const std::string& mediaId);
  // Ends the preparation with this ticket and runs what waited for it; nothing when a
  // reset forgot it.
  void endPreparation(const std::string& mediaId, std::uint64_t ticket);
  void startPlaying(TWKAudioFile& audioFile, const std::string& mediaId, const TWKInvokedUrlCommand& command);
  // Live players, and files being opened to play.
  size_t livePlayers() const;
  size_t liveRecorders() const;
  void setUpStream(const twk::Url& url);
  void startRecording(const std::string& mediaId, std::uint64_t ticket);
  void recorderStarted(const std::string& mediaId, std::uint64_t ticket,
                       const std::shared_ptr<twk::AudioRecorder>& recorder, bool started);
  std::weak_ptr<TWKSound> weakSelf();

  TWKFileDirectories directories_;
  std::map<std::string, TWKAudioFile> soundCache_;
  std::map<std::string, Preparation> preparing_;
  std::uint64_t preparationTickets_ = 0;
  size_t opensInFlight_ = 0;
  std::optional<std::string> currMediaId_;
  twk::AudioSession* avSession_ = nullptr;
  std::shared_ptr<twk::StreamPlayer> avPlayer_;
  std::optional<std::string> statusCallbackId_;
  bool keepAvAudioSessionAlwaysActive_ = false;
};
