#pragma once
// A file player on playbin: the file's URI in, scaletempo as the audio filter (rate
// changes keep the pitch), the configured audio output.
#include "platform/gstreamer/gst_bus_watch.hpp"
#include "platform/media/audio_player.hpp"

#include <memory>
#include <string>

namespace twk {

class GstAudioPlayer : public AudioPlayer {
 public:
  // Opens the file and reads up to its first sample (so the duration is known); null,
  // with the reason, when the file does not open, holds no audio, or the output fails.
  static std::shared_ptr<GstAudioPlayer> open(const std::string& path, std::string& error);
  ~GstAudioPlayer() override;

  bool prepareToPlay() override { return true; }
  bool play() override;
  void pause() override;
  void stop() override { pause(); }
  bool isPlaying() const override { return playing_; }
  double duration() const override;
  double currentTime() const override;
  void setCurrentTime(double seconds) override;
  void setVolume(float volume) override;
  void setEnableRate(bool enable) override { rateEnabled_ = enable; }
  void setRate(float rate) override;
  void setNumberOfLoops(long loops) override { loops_ = loops; }

 private:
  explicit GstAudioPlayer(GstElement* playbin);
  void onMessage(GstMessage* message);
  // Seeks to `seconds` at the current rate.
  void seek(double seconds);

  GstElement* playbin_;
  std::unique_ptr<GstBusWatch> watch_;
  // Formats that only know their length once playing (MP3 without a header) update it.
  mutable double duration_ = 0;
  bool playing_ = false;
  bool atEnd_ = false;
  bool rateEnabled_ = false;
  double rate_ = 1;
  long loops_ = 0;
  long loopsLeft_ = 0;
};

}  // namespace twk
