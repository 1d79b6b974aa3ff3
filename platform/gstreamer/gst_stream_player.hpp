#pragma once
// A network stream player on playbin (souphttpsrc for http and https). It starts
// reading as soon as it is made and is ready to play once the stream's start has
// reached the output. It can seek only where the server said it serves byte ranges.
#include "platform/foundation/url.hpp"
#include "platform/glib/object_ptr.hpp"
#include "platform/gstreamer/gst_bus_watch.hpp"
#include "platform/media/stream_player.hpp"

#include <atomic>
#include <memory>

namespace twk {

class GstStreamPlayer : public StreamPlayer {
 public:
  static std::shared_ptr<GstStreamPlayer> open(const Url& url);
  ~GstStreamPlayer() override;

  MediaStatus status() const override { return status_; }
  MediaStatus itemStatus() const override { return status_; }
  std::optional<double> duration() const override;
  bool isSeekable() const override { return seekable_; }
  float rate() const override { return playing_ ? static_cast<float>(rate_) : 0.0f; }
  void setRate(float rate) override;
  void play() override;
  void pause() override;
  void seekTo(double seconds, std::function<void(bool finished)> completion) override;
  double currentTime() const override;
  void setVolume(float volume) override;
  bool hasError() const override { return status_ == MediaStatus::Failed; }

 private:
  explicit GstStreamPlayer(GstElement* playbin) : playbin_(playbin) {}
  void onMessage(GstMessage* message);
  static void onSourceSetup(GstElement* playbin, GstElement* source, gpointer self);
  static GstPadProbeReturn onSourceEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);
  void becomeReady();
  void fail();

  glib::ObjectPtr<GstElement> playbin_;
  std::unique_ptr<GstBusWatch> watch_;
  MediaStatus status_ = MediaStatus::Unknown;
  bool seekable_ = false;
  // Set on a streaming thread before the stream is ready; read once it is.
  std::atomic<bool> serverServesRanges_{false};
  bool playing_ = false;
  bool stalled_ = false;
  double rate_ = 1;
};

}  // namespace twk
