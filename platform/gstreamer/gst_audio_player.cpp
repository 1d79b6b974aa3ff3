/*
 * Plays one audio file through a playbin pipeline. open() waits for the file to preroll and reads
 * failures straight from the bus, then empties the bus and installs the watch; from there on
 * messages reach onMessage on the main run loop, which decides between another loop and the end.
 * Jumps, loops and rate changes go through seek(). playing_, atEnd_ and loopsLeft_ are plain
 * fields shared with onMessage, so the methods belong on the main thread as well.
 */
#include "platform/gstreamer/gst_audio_player.hpp"

#include "platform/gstreamer/gst_devices.hpp"
#include "platform/gstreamer/gst_floating.hpp"

#include <algorithm>

namespace twk {

namespace {

// playbin's flags: audio only, with its own volume control.
constexpr guint kPlayFlagAudio = 1u << 1;
constexpr guint kPlayFlagSoftVolume = 1u << 4;
// The longest wait for a file to open; a device that never answers fails instead of hanging.
constexpr GstClockTime kOpenTimeout = 10 * GST_SECOND;

// Works only while no GstBusWatch stands on the pipeline, since a watch takes messages before they
// queue. The pop does not wait, and it discards other messages queued ahead of the error.
std::string firstError(GstElement* pipeline, const std::string& fallback) {
  g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
  g_autoptr(GstMessage) message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  if (!message) return fallback;
  std::string text = gstErrorText(message);
  return text.empty() ? fallback : text;
}

}  // namespace

std::shared_ptr<GstAudioPlayer> GstAudioPlayer::open(const std::string& path, std::string& error) {
  g_autoptr(GstElement) playbin = sinkFloating(gst_element_factory_make("playbin", nullptr));
  g_autoptr(GstElement) sink = sinkFloating(makeAudioSink(error));
  g_autoptr(GstElement) tempo = sinkFloating(gst_element_factory_make("scaletempo", nullptr));
  if (!playbin || !sink || !tempo) {
    if (error.empty()) error = "The GStreamer elements playbin and scaletempo are not installed.";
    return nullptr;
  }
  g_autoptr(GError) uriError = nullptr;
  g_autofree gchar* uri = gst_filename_to_uri(path.c_str(), &uriError);
  if (!uri) {
    error = uriError ? uriError->message : "The path cannot be made a URI.";
    return nullptr;
  }
  g_object_set(playbin, "uri", uri, "audio-sink", sink, "audio-filter", tempo, "flags",
               kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);

  // Opening happens before the bus watch exists, so that the errors stay on the bus.
  gst_element_set_state(playbin, GST_STATE_PAUSED);
  // The change to PAUSED finishes on other threads; this blocks until the first data has reached
  // the sink. Running out of time gives GST_STATE_CHANGE_ASYNC, which gets its own message below,
  // and the stream count is read only after success.
  const GstStateChangeReturn opened = gst_element_get_state(playbin, nullptr, nullptr, kOpenTimeout);
  gint audioStreams = 0;
  if (opened == GST_STATE_CHANGE_SUCCESS) g_object_get(playbin, "n-audio", &audioStreams, nullptr);
  if (opened != GST_STATE_CHANGE_SUCCESS || audioStreams == 0) {
    if (opened == GST_STATE_CHANGE_ASYNC) {
      error = "The file did not open in time.";
    } else {
      error = firstError(playbin, "The file holds no audio.");
    }
    // An element must be back in NULL before its last reference goes.
    gst_element_set_state(playbin, GST_STATE_NULL);
    return nullptr;
  }
  std::shared_ptr<GstAudioPlayer> player(new GstAudioPlayer(GST_ELEMENT(g_steal_pointer(&playbin))));
  gint64 nanoseconds = 0;
  if (gst_element_query_duration(player->playbin_, GST_FORMAT_TIME, &nanoseconds) && nanoseconds >= 0) {
    player->duration_ = static_cast<double>(nanoseconds) / GST_SECOND;
  }
  // What opening posted is read; the watch sees what comes after.
  g_autoptr(GstBus) bus = gst_element_get_bus(player->playbin_);
  while (GstMessage* message = gst_bus_pop(bus)) gst_message_unref(message);
  // A weak pointer, so that the watch, which the player owns, does not keep its owner alive.
  std::weak_ptr<GstAudioPlayer> weak = player;
  player->watch_ = std::make_unique<GstBusWatch>(player->playbin_, [weak](GstMessage* message) {
    if (auto self = weak.lock()) self->onMessage(message);
  });
  return player;
}

GstAudioPlayer::GstAudioPlayer(GstElement* playbin) : playbin_(playbin) {}

// Going to NULL first stops the streaming threads, so nothing is posted while the watch is taken
// down.
GstAudioPlayer::~GstAudioPlayer() {
  gst_element_set_state(playbin_, GST_STATE_NULL);
  watch_.reset();
  gst_object_unref(playbin_);
}

void GstAudioPlayer::onMessage(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      // An end of stream queued just before a pause may arrive here afterwards and must not loop
      // or finish.
      if (!playing_) return;
      // With loops_ at 2 the count goes from 2 to 1, then from 1 to 0, and the third end finishes:
      // three passes. A negative count is not reduced, so it repeats until a pause or an error.
      if (loopsLeft_ != 0) {
        if (loopsLeft_ > 0) --loopsLeft_;
        seek(0);
        return;
      }
      gst_element_set_state(playbin_, GST_STATE_PAUSED);
      playing_ = false;
      atEnd_ = true;
      finish(true);
      return;
    case GST_MESSAGE_ERROR:
      gst_element_set_state(playbin_, GST_STATE_PAUSED);
      if (!playing_) return;
      playing_ = false;
      finish(false);
      return;
    default: return;
  }
}

bool GstAudioPlayer::play() {
  if (playing_) return true;
  if (atEnd_) seek(0);
  loopsLeft_ = loops_;
  if (gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return false;
  playing_ = true;
  return true;
}

void GstAudioPlayer::pause() {
  gst_element_set_state(playbin_, GST_STATE_PAUSED);
  playing_ = false;
}

double GstAudioPlayer::currentTime() const {
  if (atEnd_) return duration_;
  gint64 nanoseconds = 0;
  if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0) return 0;
  return std::min(duration(), static_cast<double>(nanoseconds) / GST_SECOND);
}

double GstAudioPlayer::duration() const {
  gint64 nanoseconds = 0;
  // A failed or zero answer leaves the last known length in place.
  if (gst_element_query_duration(playbin_, GST_FORMAT_TIME, &nanoseconds) && nanoseconds > 0) {
    duration_ = static_cast<double>(nanoseconds) / GST_SECOND;
  }
  return duration_;
}

void GstAudioPlayer::setCurrentTime(double seconds) { seek(std::clamp(seconds, 0.0, duration())); }

void GstAudioPlayer::seek(double seconds) {
  atEnd_ = false;
  // A flushing seek throws away queued audio and also clears the end-of-stream state. GStreamer
  // sets the rate through a seek, so each seek carries rate_ again; 1.5 seconds becomes 1500000000
  // ns.
  gst_element_seek(playbin_, rate_, GST_FORMAT_TIME,
                   static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                   static_cast<gint64>(seconds * GST_SECOND), GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
  // The position is known again once the seek has reached the output.
  gst_element_get_state(playbin_, nullptr, nullptr, kOpenTimeout);
}

void GstAudioPlayer::setVolume(float volume) {
  g_object_set(playbin_, "volume", std::clamp(static_cast<double>(volume), 0.0, 1.0), nullptr);
}

// Ignored until setEnableRate(true). The new rate takes effect by seeking to the position playback
// is already at; a rate of 3 is held to 2.0.
void GstAudioPlayer::setRate(float rate) {
  if (!rateEnabled_) return;
  const double position = currentTime();
  rate_ = std::clamp(static_cast<double>(rate), 0.5, 2.0);
  seek(position);
}

}  // namespace twk
