#pragma once
// A deterministic media backend for unit tests. Files are audio only when the test
// declares them with a duration, and open on the next turn of the main loop; players keep time on the main run loop's
// clock (the virtual clock of the headless loop) and end by timers on it; streams become ready, fail, stall and end
// when the test says so; recorders meter what the test sets.
#include "platform/media/media_backend.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

class HeadlessAudioSession : public AudioSession {
 public:
  Result<void, std::string> setActive(bool active) override;
  bool answersToRecordPermission() const override { return permission_.has_value(); }
  void requestRecordPermission(std::function<void(bool granted)> answer) override;

  // The next activation fails with this reason.
  void failNextActivation(std::string reason) { activationFailure_ = std::move(reason); }
  // Absent: the platform has no permission request. Else the answer every request gets.
  void setRecordPermission(std::optional<bool> granted) { permission_ = granted; }
  int permissionRequests() const { return permissionRequests_; }

 private:
  std::optional<std::string> activationFailure_;
  std::optional<bool> permission_;
  int permissionRequests_ = 0;
};

class HeadlessStreamPlayer : public StreamPlayer {
 public:
  explicit HeadlessStreamPlayer(Url url) : url_(std::move(url)) {}

  MediaStatus status() const override { return status_; }
  MediaStatus itemStatus() const override { return status_; }
  std::optional<double> duration() const override { return duration_; }
  bool isSeekable() const override { return seekable_; }
  float rate() const override { return rate_; }
  void setRate(float rate) override { rate_ = rate; }
  void play() override { rate_ = 1; }
  void pause() override { rate_ = 0; }
  void seekTo(double seconds, std::function<void(bool finished)> completion) override;
  double currentTime() const override { return time_; }
  void setVolume(float volume) override { volume_ = volume; }
  bool hasError() const override { return status_ == MediaStatus::Failed; }

  // Test driver.
  const Url& url() const { return url_; }
  float volume() const { return volume_; }
  int seeks() const { return seeks_; }
  void becomeReady(std::optional<double> duration, bool seekable = true);
  void setCurrentTime(double seconds) { time_ = seconds; }
  void fail();
  void reachEnd() { playedToEnd(); }
  void stall() { stalled(); }

 private:
  Url url_;
  MediaStatus status_ = MediaStatus::Unknown;
  std::optional<double> duration_;
  bool seekable_ = true;
  float rate_ = 0;
  float volume_ = 1;
  double time_ = 0;
  int seeks_ = 0;
};

class HeadlessAudioPlayer;
class HeadlessAudioRecorder;

class HeadlessMediaBackend : public MediaBackend, public std::enable_shared_from_this<HeadlessMediaBackend> {
 public:
  // Makes a fresh backend the installed one and returns it.
  static std::shared_ptr<HeadlessMediaBackend> install();

  AudioSession& sharedAudioSession() override { return session_; }
  void openAudioPlayer(const std::string& path, AudioPlayerOpened opened) override;
  std::shared_ptr<StreamPlayer> makeStreamPlayer(const Url& url) override;
  Result<std::shared_ptr<AudioRecorder>, std::string> makeAudioRecorder(const std::string& path,
                                                                        const AudioRecorderSettings& settings) override;

  HeadlessAudioSession& session() { return session_; }
  // The file at `path` holds audio of this length.
  void addAudioFile(const std::string& path, double duration) { audioFiles_[path] = duration; }
  // Players of this file cannot be prepared.
  void failPreparing(const std::string& path) { unpreparable_.push_back(path); }
  // Playback of this file fails after `seconds` of playing.
  void failPlayingAfter(const std::string& path, double seconds) { playFailures_[path] = seconds; }
  // The next recorder cannot be made (with this description), or cannot start.
  void failNextRecorder(std::string error) { recorderFailure_ = std::move(error); }
  void failNextRecordStart() { recordStartFails_ = true; }
  // Every live recording ends unsuccessfully, for this reason (a full disk, a lost input).
  void breakOffRecordings(const std::string& reason);
  // What recorders measure from now on.
  void setInputPower(float decibels) { inputPower_ = decibels; }

  // How many files were opened for playing.
  int opens() const { return opens_; }
  const std::vector<std::shared_ptr<HeadlessStreamPlayer>>& streams() const { return streams_; }
  struct Recording {
    std::string path;
    AudioRecorderSettings settings;
  };
  const std::vector<Recording>& recordings() const { return recordings_; }

 private:
  friend class HeadlessAudioPlayer;
  friend class HeadlessAudioRecorder;

  HeadlessAudioSession session_;
  std::map<std::string, double> audioFiles_;
  std::vector<std::string> unpreparable_;
  std::map<std::string, double> playFailures_;
  std::optional<std::string> recorderFailure_;
  bool recordStartFails_ = false;
  float inputPower_ = -160;
  int opens_ = 0;
  std::vector<std::shared_ptr<HeadlessStreamPlayer>> streams_;
  std::vector<Recording> recordings_;
  std::vector<std::weak_ptr<HeadlessAudioRecorder>> recorders_;
};

}  // namespace twk
