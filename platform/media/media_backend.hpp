#pragma once
// The platform's audio: the program installs the backend at start (GStreamer for the
// real program, a deterministic one on the virtual clock for unit tests), the media
// plug-in makes its players and recorders through it. Main thread only.
#include "platform/foundation/url.hpp"
#include "platform/media/audio_player.hpp"
#include "platform/media/audio_recorder.hpp"
#include "platform/media/audio_session.hpp"
#include "platform/media/stream_player.hpp"

#include <memory>
#include <string>

namespace twk {

class MediaBackend {
 public:
  virtual ~MediaBackend() = default;

  virtual AudioSession& sharedAudioSession() = 0;
  // Null, with a description, when the file cannot be opened or holds no audio.
  virtual std::shared_ptr<AudioPlayer> makeAudioPlayer(const std::string& path, std::string& error) = 0;
  // Starts reading the stream at once; readiness and failures come later.
  virtual std::shared_ptr<StreamPlayer> makeStreamPlayer(const Url& url) = 0;
  // Null, with a description, when the file cannot be written or the format is not offered.
  virtual std::shared_ptr<AudioRecorder> makeAudioRecorder(const std::string& path,
                                                           const AudioRecorderSettings& settings,
                                                           std::string& error) = 0;
};

// The installed backend. Using it before one is installed is a programming error and aborts.
MediaBackend& mediaBackend();
void setMediaBackend(std::shared_ptr<MediaBackend> backend);

}  // namespace twk
