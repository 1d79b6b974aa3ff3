#include "platform/gstreamer/gst_audio_player.hpp"

#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/gstreamer/gst_devices.hpp"
#include "platform/gstreamer/gst_floating.hpp"

#include <gst/pbutils/pbutils.h>

#include <algorithm>

namespace twk {

namespace {

// playbin's flags: audio only, with its own volume control.
constexpr guint kPlayFlagAudio = 1u << 1;
constexpr guint kPlayFlagSoftVolume = 1u << 4;
// The longest the discoverer may read a file; a device that never answers fails instead of hanging.
constexpr GstClockTime kOpenTimeout = 10 * GST_SECOND;

struct Reading {
  std::string uri;
  double duration = 0;
  std::string error;
};

// What the discoverer reads of the file: its length, or why it holds no audio.
Reading readFile(const std::string& path) {
  Reading reading;
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* uri = gst_filename_to_uri(path.c_str(), &error);
  if (!uri) {
    reading.error = error ? error->message : "The path cannot be made a URI.";
    return reading;
  }
  reading.uri = uri;
  g_autoptr(GstDiscoverer) discoverer = gst_discoverer_new(kOpenTimeout, &error);
  if (!discoverer) {
    reading.error = error ? error->message : "The discoverer cannot be made.";
    return reading;
  }
  g_autoptr(GstDiscovererInfo) info = gst_discoverer_discover_uri(discoverer, uri, &error);
  const GstDiscovererResult result = info ? gst_discoverer_info_get_result(info) : GST_DISCOVERER_ERROR;
  GList* audio = result == GST_DISCOVERER_OK ? gst_discoverer_info_get_audio_streams(info) : nullptr;
  if (!audio) {
    if (result == GST_DISCOVERER_TIMEOUT) {
      reading.error = "The file did not open in time.";
    } else if (result == GST_DISCOVERER_OK) {
      reading.error = "The file holds no audio.";
    } else {
      reading.error = error && error->message ? error->message : "The file holds no audio.";
    }
    return reading;
  }
  gst_discoverer_stream_info_list_free(audio);
  const GstClockTime duration = gst_discoverer_info_get_duration(info);
  if (GST_CLOCK_TIME_IS_VALID(duration)) reading.duration = static_cast<double>(duration) / GST_SECOND;
  return reading;
}

}  // namespace

void GstAudioPlayer::open(const std::string& path, MediaBackend::AudioPlayerOpened opened) {
  BackgroundQueue::shared().async([path, opened = std::move(opened)]() mutable {
    Reading reading = readFile(path);
    mainRunLoop().post([reading = std::move(reading), opened = std::move(opened)] {
      if (!reading.error.empty()) return opened(nullptr, reading.error);
      opened(std::shared_ptr<GstAudioPlayer>(new GstAudioPlayer(reading.uri, reading.duration)), "");
    });
  });
}

GstAudioPlayer::~GstAudioPlayer() { dropPipeline(); }

Result<void, std::string> GstAudioPlayer::makePipeline() {
  g_autoptr(GstElement) playbin = sinkFloating(gst_element_factory_make("playbin", nullptr));
  auto madeSink = makeAudioSink();
  g_autoptr(GstElement) sink = sinkFloating(madeSink.valueOr(nullptr));
  g_autoptr(GstElement) tempo = sinkFloating(gst_element_factory_make("scaletempo", nullptr));
  if (!madeSink) return madeSink.error();
  if (!playbin || !tempo) return std::string("The GStreamer elements playbin and scaletempo are not installed.");
  g_object_set(playbin, "uri", uri_.c_str(), "audio-sink", sink, "audio-filter", tempo, "flags",
               kPlayFlagAudio | kPlayFlagSoftVolume, "volume", volume_, nullptr);
  playbin_.reset(GST_ELEMENT(g_steal_pointer(&playbin)));
  prerolled_ = false;
  seeking_ = false;
  std::weak_ptr<GstAudioPlayer> weak = weak_from_this();
  watch_ = std::make_unique<GstBusWatch>(playbin_.get(), [weak](GstMessage* message) {
    if (auto self = weak.lock()) self->onMessage(message);
  });
  // Returns once the output is open; the file is read and prerolled on the streaming threads.
  if (gst_element_set_state(playbin_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    dropPipeline();
    return std::string("The audio output cannot be opened.");
  }
  return {};
}

void GstAudioPlayer::dropPipeline() {
  if (!playbin_) return;
  gst_element_set_state(playbin_.get(), GST_STATE_NULL);
  watch_.reset();
  playbin_.reset();
  prerolled_ = false;
  seeking_ = false;
}

void GstAudioPlayer::onMessage(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
      if (!prerolled_) {
        prerolled_ = true;
        if (position_ > 0 || rate_ != 1) {
          seekPipeline();
          return;
        }
      }
      seeking_ = false;
      if (playing_) gst_element_set_state(playbin_.get(), GST_STATE_PLAYING);
      return;
    case GST_MESSAGE_EOS:
      if (!playing_) return;
      if (loopsLeft_ != 0) {
        if (loopsLeft_ > 0) --loopsLeft_;
        position_ = 0;
        seekPipeline();
        return;
      }
      duration();
      dropPipeline();
      playing_ = false;
      atEnd_ = true;
      position_ = duration_;
      finish(true);
      return;
    case GST_MESSAGE_ERROR: {
      const bool wasPlaying = playing_;
      position_ = pipelinePosition();
      dropPipeline();
      playing_ = false;
      if (wasPlaying) finish(false);
      return;
    }
    default: return;
  }
}

bool GstAudioPlayer::play() {
  if (playing_) return true;
  if (atEnd_) {
    atEnd_ = false;
    position_ = 0;
  }
  loopsLeft_ = loops_;
  if (!playbin_) {
    // Playing answers only whether it plays.
    if (!makePipeline()) return false;
  } else if (prerolled_ && !seeking_ &&
             gst_element_set_state(playbin_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    return false;
  }
  playing_ = true;
  return true;
}

void GstAudioPlayer::pause() {
  if (playbin_) {
    position_ = pipelinePosition();
    gst_element_set_state(playbin_.get(), GST_STATE_PAUSED);
  }
  playing_ = false;
}

void GstAudioPlayer::stop() {
  if (playbin_) position_ = pipelinePosition();
  dropPipeline();
  playing_ = false;
}

double GstAudioPlayer::pipelinePosition() const {
  if (!playbin_ || !prerolled_ || seeking_) return position_;
  gint64 nanoseconds = 0;
  if (!gst_element_query_position(playbin_.get(), GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0) return position_;
  return std::min(duration(), static_cast<double>(nanoseconds) / GST_SECOND);
}

double GstAudioPlayer::currentTime() const {
  if (atEnd_) return duration_;
  return pipelinePosition();
}

double GstAudioPlayer::duration() const {
  gint64 nanoseconds = 0;
  if (playbin_.get() && prerolled_ && gst_element_query_duration(playbin_.get(), GST_FORMAT_TIME, &nanoseconds) &&
      nanoseconds > 0) {
    duration_ = static_cast<double>(nanoseconds) / GST_SECOND;
  }
  return duration_;
}

void GstAudioPlayer::setCurrentTime(double seconds) {
  atEnd_ = false;
  position_ = std::clamp(seconds, 0.0, duration());
  if (prerolled_) seekPipeline();
}

void GstAudioPlayer::seekPipeline() {
  seeking_ = gst_element_seek(
      playbin_.get(), rate_, GST_FORMAT_TIME, static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
      GST_SEEK_TYPE_SET, static_cast<gint64>(position_ * GST_SECOND), GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
  // A seek that cannot be done leaves the pipeline where it is, going on as it was.
  if (!seeking_ && playing_) gst_element_set_state(playbin_.get(), GST_STATE_PLAYING);
}

void GstAudioPlayer::setVolume(float volume) {
  volume_ = std::clamp(static_cast<double>(volume), 0.0, 1.0);
  if (playbin_) g_object_set(playbin_.get(), "volume", volume_, nullptr);
}

void GstAudioPlayer::setRate(float rate) {
  if (!rateEnabled_) return;
  position_ = pipelinePosition();
  rate_ = std::clamp(static_cast<double>(rate), 0.5, 2.0);
  if (prerolled_) seekPipeline();
}

}  // namespace twk
