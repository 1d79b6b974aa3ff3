/*
 * Puts the GStreamer players and recorder behind the media backend interface; the factory methods
 * only pass their arguments on, so failures are found and described in the classes they call.
 */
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

std::shared_ptr<AudioPlayer> GstMediaBackend::makeAudioPlayer(const std::string& path, std::string& error) {
  return GstAudioPlayer::open(path, error);
}

std::shared_ptr<StreamPlayer> GstMediaBackend::makeStreamPlayer(const Url& url) { return GstStreamPlayer::open(url); }

std::shared_ptr<AudioRecorder> GstMediaBackend::makeAudioRecorder(const std::string& path,
                                                                  const AudioRecorderSettings& settings,
                                                                  std::string& error) {
  return GstAudioRecorder::make(path, settings, error);
}

}  // namespace twk
