#include "platform/gstreamer/gst_stream_player.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/gstreamer/gst_devices.hpp"
#include "platform/gstreamer/gst_floating.hpp"

#include <algorithm>

namespace twk {

namespace {
// Bits of playbin's "flags" property. Setting just these two replaces its defaults, so video and
// subtitles in a stream are not rendered.
constexpr guint kPlayFlagAudio = 1u << 1;
constexpr guint kPlayFlagSoftVolume = 1u << 4;
}  // namespace

std::shared_ptr<GstStreamPlayer> GstStreamPlayer::open(const Url& url) {
  GstElement* playbin = sinkFloating(gst_element_factory_make("playbin", nullptr));
  // Without its sink the player is made all the same, and fails as it starts.
  GstElement* sink = makeAudioSink().valueOr(nullptr);
  GstElement* tempo = gst_element_factory_make("scaletempo", nullptr);
  if (playbin) {
    g_object_set(playbin, "uri", url.absoluteString().c_str(), "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
    if (sink) g_object_set(playbin, "audio-sink", sink, nullptr);
    if (tempo) g_object_set(playbin, "audio-filter", tempo, nullptr);
  }
  if (!playbin) {
    for (GstElement* element : {sink, tempo}) releaseElement(element);
  }
  std::shared_ptr<GstStreamPlayer> player(new GstStreamPlayer(playbin));
  if (!playbin || !sink) {
    // Without an output or a player there is nothing to wait for: the stream fails.
    player->status_ = MediaStatus::Failed;
    std::weak_ptr<GstStreamPlayer> weak = player;
    mainRunLoop().post([weak] {
      if (auto self = weak.lock()) self->failed();
    });
    return player;
  }
  std::weak_ptr<GstStreamPlayer> weak = player;
  player->watch_ = std::make_unique<GstBusWatch>(playbin, [weak](GstMessage* message) {
    if (auto self = weak.lock()) self->onMessage(message);
  });
  // The pipeline ends before the player does, so the raw pointer outlives every call.
  g_signal_connect(playbin, "source-setup", G_CALLBACK(&GstStreamPlayer::onSourceSetup), player.get());
  gst_element_set_state(playbin, GST_STATE_PAUSED);
  return player;
}

void GstStreamPlayer::onSourceSetup(GstElement*, GstElement* source, gpointer self) {
  g_autoptr(GstPad) pad = gst_element_get_static_pad(source, "src");
  if (!pad) return;
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &GstStreamPlayer::onSourceEvent, self, nullptr);
}

// The HTTP source hands the server's answer downstream as a sticky "http-headers" event.
// Only a server that says it serves byte ranges can serve a seek: asked for a range, one
// that says nothing answers the whole stream again, and the source gives up.
GstPadProbeReturn GstStreamPlayer::onSourceEvent(GstPad*, GstPadProbeInfo* info, gpointer self) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  const GstStructure* structure = event ? gst_event_get_structure(event) : nullptr;
  if (GST_EVENT_TYPE(event) != GST_EVENT_CUSTOM_DOWNSTREAM_STICKY || !structure ||
      !gst_structure_has_name(structure, "http-headers")) {
    return GST_PAD_PROBE_OK;
  }
  const GValue* headers = gst_structure_get_value(structure, "response-headers");
  const GstStructure* response =
      headers && GST_VALUE_HOLDS_STRUCTURE(headers) ? gst_value_get_structure(headers) : nullptr;
  bool ranges = false;
  for (int i = 0; response && i < gst_structure_n_fields(response); ++i) {
    const char* name = gst_structure_nth_field_name(response, i);
    if (g_ascii_strcasecmp(name, "Accept-Ranges") != 0) continue;
    const GValue* value = gst_structure_get_value(response, name);
    ranges = G_VALUE_HOLDS_STRING(value) && g_ascii_strcasecmp(g_value_get_string(value), "bytes") == 0;
  }
  static_cast<GstStreamPlayer*>(self)->serverServesRanges_ = ranges;
  return GST_PAD_PROBE_OK;
}

GstStreamPlayer::~GstStreamPlayer() {
  if (!playbin_) return;
  gst_element_set_state(playbin_.get(), GST_STATE_NULL);
  watch_.reset();
  playbin_.reset();
}

void GstStreamPlayer::onMessage(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
      if (status_ == MediaStatus::Unknown) becomeReady();
      return;
    case GST_MESSAGE_ERROR: fail(); return;
    case GST_MESSAGE_EOS:
      playing_ = false;
      gst_element_set_state(playbin_.get(), GST_STATE_PAUSED);
      playedToEnd();
      return;
    case GST_MESSAGE_BUFFERING: {
      gint percent = 100;
      gst_message_parse_buffering(message, &percent);
      if (percent < 100 && playing_ && !stalled_) {
        stalled_ = true;
        stalled();
      } else if (percent == 100) {
        stalled_ = false;
      }
      return;
    }
    default: return;
  }
}

void GstStreamPlayer::becomeReady() {
  status_ = MediaStatus::ReadyToPlay;
  GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
  if (gst_element_query(playbin_.get(), query)) {
    gboolean seekable = FALSE;
    gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
    seekable_ = seekable && serverServesRanges_;
  }
  gst_query_unref(query);
}

void GstStreamPlayer::fail() {
  if (status_ == MediaStatus::Failed) return;
  status_ = MediaStatus::Failed;
  playing_ = false;
  gst_element_set_state(playbin_.get(), GST_STATE_NULL);
  failed();
}

std::optional<double> GstStreamPlayer::duration() const {
  gint64 nanoseconds = -1;
  if (!playbin_ || !gst_element_query_duration(playbin_.get(), GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0) {
    return std::nullopt;
  }
  return static_cast<double>(nanoseconds) / GST_SECOND;
}

void GstStreamPlayer::play() { setRate(1); }

void GstStreamPlayer::setRate(float rate) {
  if (status_ == MediaStatus::Failed) return;
  if (rate <= 0) {
    pause();
    return;
  }
  const double wanted = std::clamp(static_cast<double>(rate), 0.5, 2.0);
  if (wanted != rate_ && seekable_) {
    gst_element_seek(playbin_.get(), wanted, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET,
                     static_cast<gint64>(currentTime() * GST_SECOND), GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    rate_ = wanted;
  }
  gst_element_set_state(playbin_.get(), GST_STATE_PLAYING);
  playing_ = true;
}

void GstStreamPlayer::pause() {
  if (status_ == MediaStatus::Failed) return;
  gst_element_set_state(playbin_.get(), GST_STATE_PAUSED);
  playing_ = false;
}

void GstStreamPlayer::seekTo(double seconds, std::function<void(bool finished)> completion) {
  const bool done =
      seekable_ &&
      gst_element_seek(playbin_.get(), rate_, GST_FORMAT_TIME,
                       static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                       static_cast<gint64>(seconds * GST_SECOND), GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
  mainRunLoop().post([completion = std::move(completion), done] { completion(done); });
}

double GstStreamPlayer::currentTime() const {
  gint64 nanoseconds = 0;
  if (!playbin_ || !gst_element_query_position(playbin_.get(), GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0)
    return 0;
  return static_cast<double>(nanoseconds) / GST_SECOND;
}

void GstStreamPlayer::setVolume(float volume) {
  if (playbin_) g_object_set(playbin_.get(), "volume", std::clamp(static_cast<double>(volume), 0.0, 1.0), nullptr);
}

}  // namespace twk
