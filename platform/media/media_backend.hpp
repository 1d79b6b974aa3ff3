#pragma once
// The platform's audio: the program installs the backend at start (GStreamer for the
// real program, a deterministic one on the virtual clock for unit tests), the media
// plug-in makes its players and recorders through it. Main thread only.
//
// A player or recorder holds its pipeline (output or input, threads, buffers) only while
// it is live: a player from play until it is stopped or reaches its end, a recorder from
// its start until it has ended. Idle ones cost a few bytes.
#include "platform/foundation/result.hpp"
#include "platform/foundation/url.hpp"
#include "platform/media/audio_player.hpp"
#include "platform/media/audio_recorder.hpp"
#include "platform/media/audio_session.hpp"
#include "platform/media/stream_player.hpp"

#include <functional>
#include <memory>
#include <string>

namespace twk {

class MediaBackend {
 public:
  virtual ~MediaBackend() = default;

  // What opening a file gave: a player, or null with a description.
  using AudioPlayerOpened = std::function<void(std::shared_ptr<AudioPlayer> player, const std::string& error)>;

  virtual AudioSession& sharedAudioSession() = 0;
  // Reads the file away from the main thread, so that a slow or large file holds up
  // nothing; `opened` runs on the main run loop, with null when the file cannot be
  // opened or holds no audio. The player holds no output until it plays.
  virtual void openAudioPlayer(const std::string& path, AudioPlayerOpened opened) = 0;
  // Starts reading the stream at once; readiness and failures come later.
  virtual std::shared_ptr<StreamPlayer> makeStreamPlayer(const Url& url) = 0;
  // A description instead when the file cannot be written or the format is not offered.
  virtual Result<std::shared_ptr<AudioRecorder>, std::string> makeAudioRecorder(
      const std::string& path, const AudioRecorderSettings& settings) = 0;
};

// The installed backend. Using it before one is installed is a programming error and aborts.
MediaBackend& mediaBackend();
void setMediaBackend(std::shared_ptr<MediaBackend> backend);

}  // namespace twk
