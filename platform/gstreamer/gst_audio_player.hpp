#pragma once
// A file player on playbin: the file's URI in, scaletempo as the audio filter (rate
// changes keep the pitch), the configured audio output.
//
// Opening reads the file once with the discoverer on a worker thread (its length, and
// whether it holds audio); the playbin exists only while the player is live, from play
// until it is stopped, reaches its end or fails. A new playbin goes to where the last one
// stood. Nothing here waits for the pipeline: the position asked for is what the player
// answers until the pipeline has reached it.
#include "platform/glib/object_ptr.hpp"
#include "platform/gstreamer/gst_bus_watch.hpp"
#include "platform/media/media_backend.hpp"

#include <memory>
#include <string>

namespace twk {

class GstAudioPlayer : public AudioPlayer, public std::enable_shared_from_this<GstAudioPlayer> {
 public:
  // Reads the file on a worker thread; `opened` runs on the main run loop, with null and
  // the reason when the file does not open or holds no audio.
  static void open(const std::string& path, MediaBackend::AudioPlayerOpened opened);
  ~GstAudioPlayer() override;

  bool prepareToPlay() override { return true; }
  bool play() override;
  void pause() override;
  void stop() override;
  bool isPlaying() const override { return playing_; }
  bool isLive() const override { return playbin_ != nullptr; }
  double duration() const override;
  double currentTime() const override;
  void setCurrentTime(double seconds) override;
  void setVolume(float volume) override;
  void setEnableRate(bool enable) override { rateEnabled_ = enable; }
  void setRate(float rate) override;
  void setNumberOfLoops(long loops) override { loops_ = loops; }

 private:
  GstAudioPlayer(std::string uri, double duration) : uri_(std::move(uri)), duration_(duration) {}
  // Makes the playbin and sets it going towards `position_`, or why it cannot.
  Result<void, std::string> makePipeline();
  void dropPipeline();
  void onMessage(GstMessage* message);
  // Seeks the live, prerolled pipeline to `position_` at `rate_`.
  void seekPipeline();
  // Where the live pipeline stands, or `position_` while it has not got there.
  double pipelinePosition() const;

  std::string uri_;
  glib::ObjectPtr<GstElement> playbin_;
  std::unique_ptr<GstBusWatch> watch_;
  // The pipeline has its first samples and answers positions.
  bool prerolled_ = false;
  // A seek is on its way through the pipeline.
  bool seeking_ = false;
  // Formats that only know their length once playing (MP3 without a header) update it.
  mutable double duration_ = 0;
  double position_ = 0;
  bool playing_ = false;
  bool atEnd_ = false;
  bool rateEnabled_ = false;
  double rate_ = 1;
  double volume_ = 1;
  long loops_ = 0;
  long loopsLeft_ = 0;
};

}  // namespace twk
