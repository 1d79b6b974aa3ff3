#pragma once
// A player of one local audio file. Made from the file (which must hold audio the
// platform can decode); callbacks arrive on the main run loop. Play, pause and seeks
// return at once: the output follows a moment later.
#include <functional>

namespace twk {

class AudioPlayer {
 public:
  // `successfully` is false when decoding or the output failed before the end.
  using FinishHandler = std::function<void(bool successfully)>;

  virtual ~AudioPlayer() = default;

  // Readies the output so that play starts without delay; false when it cannot.
  virtual bool prepareToPlay() = 0;
  // Starts or resumes at the current time; false when playback cannot start.
  virtual bool play() = 0;
  virtual void pause() = 0;
  // Stops playing and lets go of the output; the current time stays where it was.
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
  // Holds its output: from play until it is stopped, reaches its end or fails (a paused
  // player keeps its output, to go on at once).
  virtual bool isLive() const = 0;
  // Seconds.
  virtual double duration() const = 0;
  virtual double currentTime() const = 0;
  virtual void setCurrentTime(double seconds) = 0;
  // 0.0 (silent) to 1.0.
  virtual void setVolume(float volume) = 0;
  // Rate changes are ignored until they are enabled.
  virtual void setEnableRate(bool enable) = 0;
  // 0.5 to 2.0, pitch kept.
  virtual void setRate(float rate) = 0;
  // Plays this many times more after the first; −1 repeats endlessly.
  virtual void setNumberOfLoops(long loops) = 0;

  // Runs when the last loop reached the end, or playback failed.
  void setFinishHandler(FinishHandler handler) { finishHandler_ = std::move(handler); }

 protected:
  void finish(bool successfully) {
    if (finishHandler_) finishHandler_(successfully);
  }

 private:
  FinishHandler finishHandler_;
};

}  // namespace twk
