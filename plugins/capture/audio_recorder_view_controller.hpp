#pragma once
// The recorder screen of the capture service: the person records a clip (or several in
// turn, each replacing the last) into one WAV file in the temporary folder and closes
// the screen with Done; closing answers the capture command, with the clip or with the
// error code of what went wrong.
#include "host/plugin_result.hpp"
#include "platform/capture/audio_recorder_screen.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/media/audio_recorder.hpp"

#include <memory>
#include <optional>
#include <string>

// What the recorder screen asks and tells the plug-in that put it up.
class TWKAudioRecorderOwner {
 public:
  virtual ~TWKAudioRecorderOwner() = default;
  // The folder the clip files are made in.
  virtual std::string clipFolder() const = 0;
  // The media file dictionary that answers with the clip at `path`.
  virtual Json getMediaDictionaryFromPath(const std::string& path, const std::optional<std::string>& type) = 0;
  // The screen has closed; `result` answers the command `callbackId`.
  virtual void audioRecorderDidClose(const TWKPluginResult::Ptr& result,
                                     const std::optional<std::string>& callbackId) = 0;
};

class TWKAudioRecorderViewController : public std::enable_shared_from_this<TWKAudioRecorderViewController> {
 public:
  TWKAudioRecorderViewController(std::shared_ptr<TWKAudioRecorderOwner> owner, std::optional<double> duration,
                                 std::optional<std::string> callbackId);
  ~TWKAudioRecorderViewController();

  // Puts the screen up, chooses the clip file and makes its recorder; a recorder that
  // cannot be made closes the screen at once.
  void viewDidLoad();
  // The record/stop toggle.
  void processButton();
  void updateTime();
  // "0:07", "1:05", "12:00".
  static std::string formatTime(int seconds);
  void stopRecordingCleanup();
  void audioRecorderDidFinishRecording(bool successfully);
  void audioRecorderEncodeErrorDidOccur();
  // Done: closes the screen and answers.
  void dismissAudioView();
  // The host is going away: the screen closes and nobody is answered.
  void closeWithoutAnswer();

  unsigned errorCode() const { return errorCode_; }
  bool isTimed() const { return isTimed_; }
  bool isRecording() const { return recording_; }
  const std::string& clipPath() const { return clipPath_; }

 private:
  std::string nextClipPath() const;
  // False, with errorCode set, when no recorder can be made for the clip file.
  [[nodiscard]] bool makeRecorder();
  void startRecording();
  void recordingStarted(bool started);
  void scheduleTick();
  void cancelTimers();
  void closeScreen();

  std::weak_ptr<TWKAudioRecorderOwner> owner_;
  std::optional<double> duration_;
  std::optional<std::string> callbackId_;
  unsigned errorCode_;
  bool isTimed_;
  std::shared_ptr<twk::AudioRecorder> avRecorder_;
  std::shared_ptr<twk::AudioRecorderScreen> screen_;
  TWKPluginResult::Ptr pluginResult_;
  std::string clipPath_;
  bool recording_ = false;
  // The recorder's file has been completed; the next recording needs a new recorder.
  bool recorderUsed_ = false;
  bool stopRequested_ = false;
  bool closed_ = false;
  double startedAt_ = 0;
  std::optional<twk::RunLoop::TimerId> timer_;
  std::optional<twk::RunLoop::TimerId> limit_;
};
