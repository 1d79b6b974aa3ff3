#include "platform/headless/headless_media_backend.hpp"

#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/run_loop.hpp"

#include <algorithm>

namespace twk {

Result<void, std::string> HeadlessAudioSession::setActive(bool active) {
  if (active && activationFailure_) {
    std::string failureReason = std::move(*activationFailure_);
    activationFailure_.reset();
    return failureReason;
  }
  return AudioSession::setActive(active);
}

void HeadlessAudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
  ++permissionRequests_;
  // Posting lets the caller return before its answer runs. The value is fixed at the time of the
  // request, and an unset permission answers true.
  mainRunLoop().post([answer = std::move(answer), granted = permission_.value_or(true)] { answer(granted); });
}

void HeadlessStreamPlayer::seekTo(double seconds, std::function<void(bool finished)> completion) {
  ++seeks_;
  // As over HTTP, a seek the server cannot serve breaks the stream off.
  if (!seekable_) {
    mainRunLoop().post([completion = std::move(completion)] { completion(false); });
    fail();
    return;
  }
  time_ = seconds;
  mainRunLoop().post([completion = std::move(completion)] { completion(true); });
}

void HeadlessStreamPlayer::becomeReady(std::optional<double> duration, bool seekable) {
  status_ = MediaStatus::ReadyToPlay;
  duration_ = duration;
  seekable_ = seekable;
}

void HeadlessStreamPlayer::fail() {
  status_ = MediaStatus::Failed;
  rate_ = 0;
  // Called last, so that code reached from here already sees the failed status and a rate of 0.
  failed();
}

// Keeps time on the main run loop's clock; the end (or a planned failure) is a timer.
class HeadlessAudioPlayer : public AudioPlayer, public std::enable_shared_from_this<HeadlessAudioPlayer> {
 public:
  HeadlessAudioPlayer(double duration, bool preparable, std::optional<double> failAt)
      : duration_(duration), preparable_(preparable), failAt_(failAt) {}
  ~HeadlessAudioPlayer() override { cancelTimer(); }

  bool prepareToPlay() override { return preparable_; }
  bool play() override {
    if (!preparable_) return false;
    live_ = true;
    if (!playing_) {
      playing_ = true;
      startedAt_ = mainRunLoop().now();
      scheduleEnd();
    }
    return true;
  }
  void pause() override { halt(); }
  void stop() override {
    halt();
    live_ = false;
  }
  bool isPlaying() const override { return playing_; }
  bool isLive() const override { return live_; }
  double duration() const override { return duration_; }
  double currentTime() const override {
    if (!playing_) return position_;
    return std::min(duration_, position_ + (mainRunLoop().now() - startedAt_) * rate_);
  }
  void setCurrentTime(double seconds) override {
    position_ = std::clamp(seconds, 0.0, duration_);
    startedAt_ = mainRunLoop().now();
    if (playing_) scheduleEnd();
  }
  void setVolume(float) override {}
  void setEnableRate(bool enable) override { rateEnabled_ = enable; }
  void setRate(float rate) override {
    if (!rateEnabled_) return;
    position_ = currentTime();
    startedAt_ = mainRunLoop().now();
    rate_ = std::clamp(rate, 0.5f, 2.0f);
    if (playing_) scheduleEnd();
  }
  void setNumberOfLoops(long loops) override { loops_ = loops; }

 private:
  void halt() {
    position_ = currentTime();
    playing_ = false;
    cancelTimer();
  }
  void cancelTimer() {
    if (timer_) mainRunLoop().cancel(*timer_);
    timer_.reset();
  }
  void scheduleEnd() {
    cancelTimer();
    const bool failsFirst = failAt_ && *failAt_ >= position_ && *failAt_ < duration_;
    const double stopAt = failsFirst ? *failAt_ : duration_;
    std::weak_ptr<HeadlessAudioPlayer> weak = shared_from_this();
    timer_ = mainRunLoop().postDelayed((stopAt - position_) / rate_, [weak, failsFirst] {
      if (auto self = weak.lock()) self->reachStop(failsFirst);
    });
  }
  void reachStop(bool failed) {
    timer_.reset();
    if (!failed && loops_ != 0) {
      if (loops_ > 0) --loops_;
      position_ = 0;
      startedAt_ = mainRunLoop().now();
      scheduleEnd();
      return;
    }
    position_ = failed ? *failAt_ : duration_;
    playing_ = false;
    live_ = false;
    finish(!failed);
  }

  double duration_;
  bool preparable_;
  std::optional<double> failAt_;
  bool playing_ = false;
  bool live_ = false;
  double position_ = 0;
  double startedAt_ = 0;
  float rate_ = 1;
  bool rateEnabled_ = false;
  long loops_ = 0;
  std::optional<RunLoop::TimerId> timer_;
};

class HeadlessAudioRecorder : public AudioRecorder, public std::enable_shared_from_this<HeadlessAudioRecorder> {
 public:
  HeadlessAudioRecorder(std::weak_ptr<HeadlessMediaBackend> backend, bool startFails)
      : backend_(std::move(backend)), startFails_(startFails) {}

  void start(StartHandler started) override {
    const bool starts = !startFails_ && !started_;
    started_ = true;
    if (!starts) ended_ = true;
    mainRunLoop().post([weak = weak_from_this(), started = std::move(started), starts] {
      auto self = weak.lock();
      if (!self || (self->ended_ && starts)) return;  // stopped while it started
      if (starts) self->recording_ = true;
      started(starts);
    });
  }
  bool record() override {
    if (!started_ || ended_) return false;
    recording_ = true;
    return true;
  }
  void pause() override { recording_ = false; }
  void stop() override {
    if (!started_ || ended_) return;
    recording_ = false;
    ended_ = true;
    finish(true);
  }
  bool isRecording() const override { return recording_; }
  bool isLive() const override { return started_ && !ended_; }
  void breakOff(const std::string& reason) {
    if (!isLive()) return;
    recording_ = false;
    ended_ = true;
    finish(false, reason);
  }
  void setMeteringEnabled(bool enabled) override { metering_ = enabled; }
  void updateMeters() override {
    auto backend = backend_.lock();
    power_ = metering_ && backend ? backend->inputPower_ : -160;
  }
  float averagePowerForChannel(int) const override { return power_; }

 private:
  std::weak_ptr<HeadlessMediaBackend> backend_;
  bool startFails_;
  bool started_ = false;
  bool recording_ = false;
  bool ended_ = false;
  bool metering_ = false;
  float power_ = -160;
};

std::shared_ptr<HeadlessMediaBackend> HeadlessMediaBackend::install() {
  auto backend = std::make_shared<HeadlessMediaBackend>();
  setMediaBackend(backend);
  return backend;
}

void HeadlessMediaBackend::openAudioPlayer(const std::string& path, AudioPlayerOpened opened) {
  ++opens_;
  std::shared_ptr<AudioPlayer> player;
  std::string error;
  if (auto file = audioFiles_.find(path); file == audioFiles_.end()) {
    error = FileManager::defaultManager().fileExistsAtPath(path) ? "The file holds no audio." : "No such file.";
  } else {
    const bool preparable = std::find(unpreparable_.begin(), unpreparable_.end(), path) == unpreparable_.end();
    auto failure = playFailures_.find(path);
    player = std::make_shared<HeadlessAudioPlayer>(
        file->second, preparable,
        failure == playFailures_.end() ? std::nullopt : std::optional<double>(failure->second));
  }
  // As the real backend, the answer comes on a later turn of the main loop.
  mainRunLoop().post([opened = std::move(opened), player = std::move(player), error] { opened(player, error); });
}

std::shared_ptr<StreamPlayer> HeadlessMediaBackend::makeStreamPlayer(const Url& url) {
  auto stream = std::make_shared<HeadlessStreamPlayer>(url);
  streams_.push_back(stream);
  return stream;
}

Result<std::shared_ptr<AudioRecorder>, std::string> HeadlessMediaBackend::makeAudioRecorder(
    const std::string& path, const AudioRecorderSettings& settings) {
  recordings_.push_back({path, settings});
  if (recorderFailure_) return *std::exchange(recorderFailure_, std::nullopt);
  const bool startFails = recordStartFails_;
  recordStartFails_ = false;
  auto recorder = std::make_shared<HeadlessAudioRecorder>(weak_from_this(), startFails);
  recorders_.push_back(recorder);
  return std::shared_ptr<AudioRecorder>(recorder);
}

void HeadlessMediaBackend::breakOffRecordings(const std::string& reason) {
  for (const auto& weak : recorders_) {
    if (auto recorder = weak.lock()) recorder->breakOff(reason);
  }
}

}  // namespace twk
