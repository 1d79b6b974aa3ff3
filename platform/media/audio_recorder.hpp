#pragma once
// A recorder from the default audio input into one file. Main thread only; the start
// and finish handlers run on the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace twk {

// Four-character codes of the recording formats.
inline constexpr std::uint32_t kAudioFormatLinearPCM = 1819304813;  // "lpcm"
inline constexpr std::uint32_t kAudioFormatMPEG4AAC = 1633772320;   // "aac "
inline constexpr int AVAudioQualityMedium = 64;

struct AudioRecorderSettings {
  double sampleRate = 44100;
  int numberOfChannels = 1;
  std::uint32_t formatID = kAudioFormatLinearPCM;
  std::optional<int> linearPCMBitDepth;
  std::optional<bool> linearPCMIsBigEndian;
  std::optional<bool> linearPCMIsFloat;
  std::optional<int> encoderAudioQuality;
};

class AudioRecorder {
 public:
  using FinishHandler = std::function<void(bool successfully)>;
  using StartHandler = std::function<void(bool started)>;

  virtual ~AudioRecorder() = default;

  // Starts recording and returns at once; `started` runs on the main run loop with
  // whether the input delivers. A recording stopped before that ends as any other (and
  // `started` is not run). Once only.
  virtual void start(StartHandler started) = 0;
  // Resumes after pause, appending to the file; false when it is not started or has ended.
  virtual bool record() = 0;
  virtual void pause() = 0;
  // Ends the recording, running or paused, and completes the file, then runs the
  // finish handler, all before it returns: the file is whole once stop is done. Once
  // a recording has ended (stopped, or broken off), stop does nothing.
  virtual void stop() = 0;
  virtual bool isRecording() const = 0;
  // Holds its input: from a start that succeeded until the recording has ended
  // (recording or paused).
  virtual bool isLive() const = 0;
  virtual void setMeteringEnabled(bool enabled) = 0;
  // Takes the input level measured since the last update.
  virtual void updateMeters() = 0;
  // dB relative to full scale (0 is the loudest; −160 is silence).
  virtual float averagePowerForChannel(int channel) const = 0;

  void setFinishHandler(FinishHandler handler) { finishHandler_ = std::move(handler); }
  // Why the recording ended unsuccessfully ("" while it has not, or when nobody said).
  const std::string& failureReason() const { return failureReason_; }

 protected:
  void finish(bool successfully, std::string failureReason = {}) {
    failureReason_ = std::move(failureReason);
    if (finishHandler_) finishHandler_(successfully);
  }

 private:
  FinishHandler finishHandler_;
  std::string failureReason_;
};

}  // namespace twk
