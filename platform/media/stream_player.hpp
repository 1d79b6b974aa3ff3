#pragma once
// The player of one network stream (HTTP or HTTPS). It becomes ready to play once the
// stream's start has been read; callbacks arrive on the main run loop.
#include <functional>
#include <optional>

namespace twk {

enum class MediaStatus { Unknown, ReadyToPlay, Failed };

class StreamPlayer {
 public:
  using Handler = std::function<void()>;

  virtual ~StreamPlayer() = default;

  // The player's and its current item's readiness.
  virtual MediaStatus status() const = 0;
  virtual MediaStatus itemStatus() const = 0;
  // Seconds; absent while unknown and for streams of indefinite length.
  virtual std::optional<double> duration() const = 0;
  // Whether the source can serve seeks (a server without ranges cannot).
  virtual bool isSeekable() const = 0;
  // Above 0 while playing.
  virtual float rate() const = 0;
  // Plays at `rate` (0 pauses).
  virtual void setRate(float rate) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // `completion` runs on the main run loop with whether the seek finished.
  virtual void seekTo(double seconds, std::function<void(bool finished)> completion) = 0;
  virtual double currentTime() const = 0;
  virtual void setVolume(float volume) = 0;
  virtual bool hasError() const = 0;

  void setPlayedToEndHandler(Handler handler) { playedToEnd_ = std::move(handler); }
  void setStalledHandler(Handler handler) { stalled_ = std::move(handler); }
  // Runs when the stream fails after it was made: an answer other than success from
  // the server, a connection lost mid-stream, data that is not audio.
  void setFailedHandler(Handler handler) { failed_ = std::move(handler); }

 protected:
  void playedToEnd() {
    if (playedToEnd_) playedToEnd_();
  }
  void stalled() {
    if (stalled_) stalled_();
  }
  void failed() {
    if (failed_) failed_();
  }

 private:
  Handler playedToEnd_;
  Handler stalled_;
  Handler failed_;
};

}  // namespace twk
