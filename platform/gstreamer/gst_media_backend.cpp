#include "platform/gstreamer/gst_media_backend.hpp"

#include "platform/gstreamer/gst_audio_player.hpp"
#include "platform/gstreamer/gst_audio_recorder.hpp"
#include "platform/gstreamer/gst_stream_player.hpp"

#include <gst/gst.h>

namespace twk {

std::shared_ptr<GstMediaBackend> GstMediaBackend::install() {
  // Must come before any element is made. Repeated calls do nothing, so install can be called
  // again, as the tests do.
  gst_init(nullptr, nullptr);
  auto backend = std::make_shared<GstMediaBackend>();
  setMediaBackend(backend);
  return backend;
}

void GstMediaBackend::openAudioPlayer(const std::string& path, AudioPlayerOpened opened) {
  GstAudioPlayer::open(path, std::move(opened));
}

std::shared_ptr<StreamPlayer> GstMediaBackend::makeStreamPlayer(const Url& url) { return GstStreamPlayer::open(url); }

Result<std::shared_ptr<AudioRecorder>, std::string> GstMediaBackend::makeAudioRecorder(
    const std::string& path, const AudioRecorderSettings& settings) {
  return std::shared_ptr<AudioRecorder>(TWK_TRY(GstAudioRecorder::make(path, settings)));
}

}  // namespace twk
