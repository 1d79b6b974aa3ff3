#pragma once
// The recorder screen as a GTK window over the application window: a header bar with
// Done, the microphone picture, the running time on a strip that turns red while
// recording, and the record/stop toggle. Closing the window is Done.
// TANWICK_CAPTURE_AUTOPRESS presses its buttons in unattended runs.
#include "platform/capture/audio_recorder_screen.hpp"
#include "platform/capture/capture_automation.hpp"
#include "platform/foundation/run_loop.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

namespace twk {

class GtkAudioRecorderScreen : public AudioRecorderScreen, public std::enable_shared_from_this<GtkAudioRecorderScreen> {
 public:
  static std::shared_ptr<GtkAudioRecorderScreen> present(Handlers handlers);
  explicit GtkAudioRecorderScreen(Handlers handlers);
  ~GtkAudioRecorderScreen() override;

  void setRecording(bool recording) override;
  void setTimeText(const std::string& text) override;
  void setRecordEnabled(bool enabled) override;
  void setDoneEnabled(bool enabled) override;
  void announce(const std::string& text) override;
  void close() override;

 private:
  void build();
  void pressRecord();
  void pressDone();
  void pressLater(double seconds, void (GtkAudioRecorderScreen::*press)());

  Handlers handlers_;
  std::optional<CaptureAutomation> automation_;
  GtkWindow* window_ = nullptr;
  GtkWidget* strip_ = nullptr;
  GtkWidget* timeLabel_ = nullptr;
  GtkWidget* recordButton_ = nullptr;
  GtkWidget* doneButton_ = nullptr;
  bool recording_ = false;
  bool recorded_ = false;
  std::optional<RunLoop::TimerId> automatic_;
};

}  // namespace twk
