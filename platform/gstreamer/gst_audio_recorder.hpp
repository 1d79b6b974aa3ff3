#pragma once
// A recorder: the configured audio input, converted to the settings' rate and channels,
// measured by `level`, then either 16-bit PCM in a WAV file (wavenc) or AAC in an MP4
// file (the first AAC encoder installed, mp4mux). Pausing drops the input at a valve
// and shifts later samples back, so the file has no gap.
#include "platform/foundation/result.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/glib/object_ptr.hpp"
#include "platform/gstreamer/gst_bus_watch.hpp"
#include "platform/media/audio_recorder.hpp"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace twk {

class GstAudioRecorder : public AudioRecorder, public std::enable_shared_from_this<GstAudioRecorder> {
 public:
  // The reason instead when the folder cannot be written or an element is missing.
  static Result<std::shared_ptr<GstAudioRecorder>, std::string> make(const std::string& path,
                                                                     const AudioRecorderSettings& settings);
  ~GstAudioRecorder() override;

  void start(StartHandler started) override;
  bool record() override;
  void pause() override;
  void stop() override;
  bool isRecording() const override { return recording_; }
  bool isLive() const override { return started_ && !finished_; }
  void setMeteringEnabled(bool enabled) override { metering_ = enabled; }
  void updateMeters() override;
  float averagePowerForChannel(int channel) const override;

 private:
  GstAudioRecorder() = default;
  // Runs on the streaming threads: metering, and the end of the file for stop.
  bool onStreamingThread(GstMessage* message);
  void onMain(GstMessage* message);
  void answerStart(bool started);
  // An ended recorder keeps no pipeline: its input, threads and elements go.
  void releasePipeline();
  // Ends unsuccessfully, with the file's sizes completed as far as it was written.
  void finishBrokenOff(std::string reason);
  GstClockTime runningTime() const;

  std::string path_;
  bool pcm_ = false;
  glib::ObjectPtr<GstElement> pipeline_;
  GstElement* valve_ = nullptr;
  std::unique_ptr<GstBusWatch> watch_;
  bool started_ = false;
  // Waiting for the input's first samples.
  StartHandler startHandler_;
  std::optional<RunLoop::TimerId> startTimer_;
  bool recording_ = false;
  bool finished_ = false;
  bool metering_ = false;
  GstClockTime pausedAt_ = 0;
  GstClockTime pausedTotal_ = 0;
  float power_ = -160;
  std::atomic<float> measuredPower_{-160};

  std::mutex endMutex_;
  std::condition_variable endReached_;
  bool flowing_ = false;
  bool ended_ = false;
  bool failed_ = false;
  std::string failure_;
};

}  // namespace twk
