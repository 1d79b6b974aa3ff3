#pragma once
// The camera screen as a GTK window over the application window: the live picture,
// Cancel, the shutter (Record and Stop for movies, with the running time) and, when
// both photos and movies are offered, a switch to video. Photos are the picture shown
// when the shutter is pressed; movies are written into the configured folder as
// video_001.mp4 (or .webm), the first free number.
//
// Without a remembered answer the window first asks for the camera in a dialog; a
// refusal is remembered and leaves the window without a picture, to be cancelled.
// TANWICK_CAPTURE_AUTOPRESS presses its buttons in unattended runs.
#include "platform/capture/camera_picker.hpp"
#include "platform/capture/capture_automation.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/gstreamer/gst_camera_session.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

namespace twk {

class GtkCameraPicker : public CameraPicker, public std::enable_shared_from_this<GtkCameraPicker> {
 public:
  static std::shared_ptr<GtkCameraPicker> present(const CameraPickerConfiguration& configuration,
                                                  CameraAuthorizationStatus status, PickedHandler picked,
                                                  CancelledHandler cancelled);
  GtkCameraPicker(const CameraPickerConfiguration& configuration, PickedHandler picked, CancelledHandler cancelled);
  ~GtkCameraPicker() override;

  void dismiss() override;

 private:
  void build();
  void askPermission();
  void startPreview();
  void showNotice(const std::string& text);
  void showFrame(const GstCameraFrame& frame);
  void pressShutter();
  void pressCancel();
  // Asks for the microphone, whose sound goes into the movie only when allowed.
  void startMovie();
  void beginMovie(bool withSound);
  void finishMovie();
  void movieEnded(const std::optional<std::string>& failure);
  void report(const PickedMedia& media);
  void updateControls();
  void tick();
  void pressLater(double seconds, void (GtkCameraPicker::*press)());
  void cancelTimers();
  std::string nextMoviePath() const;

  CameraPickerConfiguration configuration_;
  PickedHandler picked_;
  CancelledHandler cancelled_;
  std::optional<CaptureAutomation> automation_;
  GtkWindow* window_ = nullptr;
  GtkWidget* picture_ = nullptr;
  GtkWidget* notice_ = nullptr;
  GtkWidget* shutter_ = nullptr;
  GtkWidget* videoSwitch_ = nullptr;
  GtkWidget* timeLabel_ = nullptr;
  std::unique_ptr<GstCameraSession> session_;
  bool videoMode_ = false;
  bool allowed_ = false;
  bool recording_ = false;
  bool finishing_ = false;
  bool askingMicrophone_ = false;
  bool sawFrame_ = false;
  bool over_ = false;
  std::string moviePath_;
  double recordingStarted_ = 0;
  std::optional<RunLoop::TimerId> tick_;
  std::optional<RunLoop::TimerId> limit_;
  std::optional<RunLoop::TimerId> automatic_;
};

}  // namespace twk
