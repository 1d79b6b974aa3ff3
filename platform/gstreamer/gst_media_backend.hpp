#pragma once
// The real media backend on GStreamer.
#include "platform/gstreamer/gst_audio_session.hpp"
#include "platform/media/media_backend.hpp"

#include <memory>

namespace twk {

class GstMediaBackend : public MediaBackend {
 public:
  // Initialises GStreamer, makes a fresh backend the installed one and returns it.
  static std::shared_ptr<GstMediaBackend> install();

  AudioSession& sharedAudioSession() override { return session_; }
  void openAudioPlayer(const std::string& path, AudioPlayerOpened opened) override;
  std::shared_ptr<StreamPlayer> makeStreamPlayer(const Url& url) override;
  Result<std::shared_ptr<AudioRecorder>, std::string> makeAudioRecorder(const std::string& path,
                                                                        const AudioRecorderSettings& settings) override;

 private:
  GstAudioSession session_;
};

}  // namespace twk
