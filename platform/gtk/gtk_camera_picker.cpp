#include "platform/gtk/gtk_camera_picker.hpp"

#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/log.hpp"
#include "platform/gtk/gtk_capture_window.hpp"
#include "platform/media/media_backend.hpp"
#include "platform/web/permission_question.hpp"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace twk {

namespace {

// Shorter than the second the label shows, so a slightly late tick does not make it skip one.
constexpr double kTickSeconds = 0.5;

bool offers(const CameraPickerConfiguration& configuration, const char* type) {
  return std::find(configuration.mediaTypes.begin(), configuration.mediaTypes.end(), type) !=
         configuration.mediaTypes.end();
}

bool offersMovies(const CameraPickerConfiguration& configuration) {
  return offers(configuration, kUTTypeMovie) || offers(configuration, kUTTypeVideo);
}

// Drops the fraction and does not split off hours: 75.9 seconds gives "1:15" and 3700 gives
// "61:40".
std::string runningTime(double seconds) {
  const int whole = static_cast<int>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  return text;
}

}  // namespace

std::shared_ptr<GtkCameraPicker> GtkCameraPicker::present(const CameraPickerConfiguration& configuration,
                                                          CameraAuthorizationStatus status, PickedHandler picked,
                                                          CancelledHandler cancelled) {
  auto picker = std::make_shared<GtkCameraPicker>(configuration, std::move(picked), std::move(cancelled));
  // The window is built before the status is looked at, since a refusal or a failed preview writes
  // to its notice label. The final updateControls() gives the shutter its first label and
  // sensitivity.
  picker->build();
  if (picker->automation_) {
    // A shutter waits for the first picture; Cancel counts from now.
    if (picker->automation_->press == CaptureAutomation::Press::Cancel) {
      picker->pressLater(picker->automation_->delaySeconds, &GtkCameraPicker::pressCancel);
    }
  }
  switch (status) {
    case CameraAuthorizationStatus::Authorized:
      picker->allowed_ = true;
      picker->startPreview();
      break;
    case CameraAuthorizationStatus::NotDetermined: picker->askPermission(); break;
    case CameraAuthorizationStatus::Denied:
    case CameraAuthorizationStatus::Restricted: picker->showNotice("This application may not use the camera."); break;
  }
  picker->updateControls();
  return picker;
}

// The first media type decides the starting mode: anything but an image there opens in video mode,
// and an empty list in photo mode.
GtkCameraPicker::GtkCameraPicker(const CameraPickerConfiguration& configuration, PickedHandler picked,
                                 CancelledHandler cancelled)
    : configuration_(configuration),
      picked_(std::move(picked)),
      cancelled_(std::move(cancelled)),
      automation_(captureAutomationFromEnvironment()),
      videoMode_(!configuration.mediaTypes.empty() && configuration.mediaTypes.front() != kUTTypeImage) {}

GtkCameraPicker::~GtkCameraPicker() { dismiss(); }

void GtkCameraPicker::build() {
  window_ = makeCaptureWindow(
      offersMovies(configuration_) && !offers(configuration_, kUTTypeImage) ? "Video" : "Camera", 640, 560);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* stage = gtk_overlay_new();
  gtk_widget_set_vexpand(stage, TRUE);
  picture_ = gtk_picture_new();
  gtk_picture_set_content_fit(GTK_PICTURE(picture_), GTK_CONTENT_FIT_CONTAIN);
  gtk_overlay_set_child(GTK_OVERLAY(stage), picture_);
  notice_ = gtk_label_new("");
  gtk_label_set_wrap(GTK_LABEL(notice_), TRUE);
  gtk_widget_set_visible(notice_, FALSE);
  gtk_overlay_add_overlay(GTK_OVERLAY(stage), notice_);
  timeLabel_ = gtk_label_new("0:00");
  gtk_widget_add_css_class(timeLabel_, "tanwick-camera-time");
  gtk_widget_set_halign(timeLabel_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(timeLabel_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(timeLabel_, 8);
  gtk_overlay_add_overlay(GTK_OVERLAY(stage), timeLabel_);
  gtk_box_append(GTK_BOX(box), stage);

  GtkWidget* bar = gtk_center_box_new();
  gtk_widget_set_margin_top(bar, 8);
  gtk_widget_set_margin_bottom(bar, 8);
  gtk_widget_set_margin_start(bar, 12);
  gtk_widget_set_margin_end(bar, 12);
  GtkWidget* cancel = gtk_button_new_with_label("Cancel");
  g_signal_connect(cancel, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer self) { static_cast<GtkCameraPicker*>(self)->pressCancel(); }),
                   this);
  gtk_center_box_set_start_widget(GTK_CENTER_BOX(bar), cancel);
  shutter_ = gtk_button_new();
  gtk_widget_add_css_class(shutter_, "suggested-action");
  g_signal_connect(shutter_, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer self) { static_cast<GtkCameraPicker*>(self)->pressShutter(); }),
                   this);
  gtk_center_box_set_center_widget(GTK_CENTER_BOX(bar), shutter_);
  // The switch exists only where both kinds are offered; updateControls() therefore tests the
  // pointer before using it.
  if (offers(configuration_, kUTTypeImage) && offersMovies(configuration_)) {
    videoSwitch_ = gtk_toggle_button_new_with_label("Video");
    // Set before the signal is connected, so the starting state does not run the handler.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(videoSwitch_), videoMode_);
    g_signal_connect(videoSwitch_, "toggled", G_CALLBACK(+[](GtkToggleButton* toggle, gpointer self) {
                       auto* picker = static_cast<GtkCameraPicker*>(self);
                       picker->videoMode_ = gtk_toggle_button_get_active(toggle);
                       picker->updateControls();
                     }),
                     this);
    gtk_center_box_set_end_widget(GTK_CENTER_BOX(bar), videoSwitch_);
  }
  gtk_box_append(GTK_BOX(box), bar);
  gtk_window_set_child(window_, box);
  // Closing the window is Cancel: the capture always ends with an answer.
  g_signal_connect(window_, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer self) -> gboolean {
                     static_cast<GtkCameraPicker*>(self)->pressCancel();
                     // TRUE keeps GTK from destroying the window; that is left to dismiss(), which
                     // also clears window_.
                     return TRUE;
                   }),
                   this);
  gtk_window_present(window_);
}

void GtkCameraPicker::askPermission() {
  std::weak_ptr<GtkCameraPicker> weak = weak_from_this();
  askPermissionOnce(cameraQuestion(), [weak](bool granted) {
    auto self = weak.lock();
    if (!self || self->over_) return;
    self->allowed_ = granted;
    if (granted) {
      self->startPreview();
    } else {
      self->showNotice("This application may not use the camera.");
    }
    self->updateControls();
  });
}

// Opens the session that shows the camera without recording. The picker owns the session, so its
// callbacks hold the picker weakly; a strong pointer would keep both alive.
void GtkCameraPicker::startPreview() {
  std::weak_ptr<GtkCameraPicker> weak = weak_from_this();
  auto session = GstCameraSession::preview(
      [weak](const std::shared_ptr<GstCameraFrame>& frame) {
        if (auto self = weak.lock()) self->showFrame(*frame);
      },
      [weak](const std::optional<std::string>& failure) {
        auto self = weak.lock();
        if (!self) return;
        self->showNotice("The camera stopped: " + failure.value_or("end of its pictures"));
        // Unattended, the shutter finds no picture rather than waiting for one.
        if (self->automation_ && self->automation_->press == CaptureAutomation::Press::Shutter) self->pressShutter();
      });
  if (!session) {
    showNotice("The camera cannot be opened: " + session.error().description);
    log("Camera: %@", session.error().description);
    if (automation_ && automation_->press == CaptureAutomation::Press::Shutter) {
      // Pressed later and not at once, because present() may still be running and its caller has
      // no picker yet. With no session, that press reports a photo without a frame.
      pressLater(automation_->delaySeconds, &GtkCameraPicker::pressShutter);
    }
    return;
  }
  session_ = std::move(session.value());
}

void GtkCameraPicker::showNotice(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(notice_), text.c_str());
  gtk_widget_set_visible(notice_, TRUE);
}

void GtkCameraPicker::showFrame(const GstCameraFrame& frame) {
  GstMapInfo map;
  // A frame that cannot be mapped is skipped, and the previous picture stays.
  if (!gst_buffer_map(frame.buffer(), &map, GST_MAP_READ)) return;
  // Copies the pixels, because the buffer is unmapped on the next line while the texture lives on
  // until it is drawn.
  g_autoptr(GBytes) bytes = g_bytes_new(map.data, map.size);
  gst_buffer_unmap(frame.buffer(), &map);
  g_autoptr(GdkTexture) texture =
      gdk_memory_texture_new(frame.width(), frame.height(), GDK_MEMORY_R8G8B8A8, bytes, frame.stride());
  gtk_picture_set_paintable(GTK_PICTURE(picture_), GDK_PAINTABLE(texture));
  // True once for the whole capture, not once for each session. In video mode the first preview
  // frame thus schedules the press that starts the movie, and the recording's own frames schedule
  // nothing; beginMovie() arranges the stop.
  if (!sawFrame_) {
    sawFrame_ = true;
    if (automation_ && automation_->press == CaptureAutomation::Press::Shutter) {
      pressLater(automation_->delaySeconds, &GtkCameraPicker::pressShutter);
    }
  }
}

// Derives the controls from the state flags, so it has to be called after a change to one of them.
// The shutter reads "Take Photo" in photo mode, "Record" in video mode and "Stop" while a movie
// runs.
void GtkCameraPicker::updateControls() {
  if (over_) return;
  const char* label = !videoMode_ ? "Take Photo" : recording_ ? "Stop" : "Record";
  gtk_button_set_label(GTK_BUTTON(shutter_), label);
  gtk_widget_set_sensitive(shutter_, allowed_ && !finishing_ && !askingMicrophone_);
  // Locked during a movie, since a change to photo mode would turn the press meant as Stop into a
  // photo.
  if (videoSwitch_) gtk_widget_set_sensitive(videoSwitch_, !recording_ && !finishing_);
  gtk_widget_set_visible(timeLabel_, videoMode_);
}

void GtkCameraPicker::pressShutter() {
  // Automatic presses and the preview's failure callback come here without a click, so the
  // button's insensitivity alone would not hold them back.
  if (over_ || !allowed_ || finishing_ || askingMicrophone_) return;
  auto keep = shared_from_this();
  if (!videoMode_) {
    // Without a session or a frame the picked handler still gets its answer, with a null picture.
    report({kUTTypeImage, session_ ? session_->lastFrame() : nullptr, std::nullopt});
  } else if (!recording_) {
    startMovie();
  } else {
    finishMovie();
  }
}

// Ends the capture without a result, including during a recording or while its file is being
// completed.
void GtkCameraPicker::pressCancel() {
  if (over_) return;
  auto keep = shared_from_this();
  // A movie cut short is not kept.
  const bool discard = recording_ || finishing_;
  // The session is let go before the file is removed, so the picker no longer holds a writer for
  // that path.
  session_.reset();
  if (discard) std::ignore = FileManager::defaultManager().removeItemAtPath(moviePath_);  // may never have been made
  // Set before the handler runs, so that a second press or a late callback cannot answer again.
  over_ = true;
  cancelTimers();
  if (cancelled_) cancelled_();
}

// Takes the lowest free number: with video_001 and video_003 present the next is video_002. Three
// digits are a minimum, so 999 is followed by 1000.
std::string GtkCameraPicker::nextMoviePath() const {
  const std::string extension = movieFormat() ? movieFormat()->extension : "mp4";
  auto& files = FileManager::defaultManager();
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "video_%03d.", number);
    std::string path = configuration_.movieDirectory + "/" + name + extension;
    if (!files.fileExistsAtPath(path)) return path;
  }
}

// Settles the microphone question before the movie begins. A refusal costs only the sound, not the
// movie.
void GtkCameraPicker::startMovie() {
  auto& audioSession = mediaBackend().sharedAudioSession();
  if (!audioSession.answersToRecordPermission()) {
    // Where the audio session does not answer to a permission, there is nothing to wait for and
    // sound is requested directly.
    beginMovie(true);
    return;
  }
  // Set before the request, so that an answer arriving at once finds the flag and clears it. Until
  // then the shutter is blocked and a second movie cannot start.
  askingMicrophone_ = true;
  updateControls();
  std::weak_ptr<GtkCameraPicker> weak = weak_from_this();
  audioSession.requestRecordPermission([weak](bool granted) {
    auto self = weak.lock();
    if (!self || self->over_) return;
    self->askingMicrophone_ = false;
    if (!granted) log("Camera: the movie is recorded without sound; the microphone is not allowed.");
    self->beginMovie(granted);
  });
}

void GtkCameraPicker::beginMovie(bool withSound) {
  auto keep = shared_from_this();
  const auto format = movieFormat();
  if (!format) {
    // A movie that could not be made is reported with neither picture nor path, here and in the
    // failures below.
    report({kUTTypeMovie, nullptr, std::nullopt});
    return;
  }
  // The preview is dropped before the recording is opened, so the picker does not hold two
  // sessions on the camera at once.
  session_.reset();
  moviePath_ = nextMoviePath();
  std::weak_ptr<GtkCameraPicker> weak = weak_from_this();
  auto session = GstCameraSession::record(
      moviePath_, *format, withSound,
      [weak](const std::shared_ptr<GstCameraFrame>& frame) {
        if (auto self = weak.lock()) self->showFrame(*frame);
      },
      [weak](const std::optional<std::string>& failure) {
        if (auto self = weak.lock()) self->movieEnded(failure);
      });
  if (!session) {
    log("Camera: %@", session.error().description);
    report({kUTTypeMovie, nullptr, std::nullopt});
    return;
  }
  session_ = std::move(session.value());
  recording_ = true;
  recordingStarted_ = mainRunLoop().now();
  gtk_label_set_text(GTK_LABEL(timeLabel_), "0:00");
  tick();
  std::weak_ptr<GtkCameraPicker> self = weak_from_this();
  // A maximum duration also ends an unattended movie: with a limit of 10 seconds, finishMovie()
  // runs 10 seconds after the start and no automatic Stop is scheduled.
  if (configuration_.videoMaximumDuration) {
    limit_ = mainRunLoop().postDelayed(*configuration_.videoMaximumDuration, [self] {
      if (auto picker = self.lock()) {
        picker->limit_.reset();
        picker->finishMovie();
      }
    });
  } else if (automation_ && automation_->press == CaptureAutomation::Press::Shutter) {
    pressLater(automation_->delaySeconds, &GtkCameraPicker::pressShutter);
  }
  updateControls();
}

// Only asks the session to finish; the file is reported later, from movieEnded(). recording_ stays
// true until then, and finishing_ keeps out a second Stop.
void GtkCameraPicker::finishMovie() {
  if (!recording_ || finishing_) return;
  finishing_ = true;
  // Stops the limit timer too, which has no more to do once the movie is stopped by hand.
  cancelTimers();
  session_->finish();
  updateControls();
}

// Reached after finishMovie() and also when the recording ends by itself. No failure text means
// that the file is complete.
void GtkCameraPicker::movieEnded(const std::optional<std::string>& failure) {
  // The picked handler may release the picker, so a reference is held until report() has returned.
  auto keep = shared_from_this();
  recording_ = false;
  finishing_ = false;
  session_.reset();
  if (failure) {
    // A camera that went away mid-movie leaves no half-written file behind.
    log("Camera: %@", *failure);
    std::ignore = FileManager::defaultManager().removeItemAtPath(moviePath_);
    report({kUTTypeMovie, nullptr, std::nullopt});
    return;
  }
  report({kUTTypeMovie, nullptr, moviePath_});
}

// The way out for photos, movies and failures alike. over_ is set before the handler is called, so
// a dismiss() or press from inside it brings no second answer. The window stays until dismiss().
void GtkCameraPicker::report(const PickedMedia& media) {
  if (over_) return;
  over_ = true;
  cancelTimers();
  if (picked_) picked_(media);
}

void GtkCameraPicker::tick() {
  // Measured from the clock and not counted in ticks, so late timers do not add up to a wrong
  // time.
  gtk_label_set_text(GTK_LABEL(timeLabel_), runningTime(mainRunLoop().now() - recordingStarted_).c_str());
  std::weak_ptr<GtkCameraPicker> weak = weak_from_this();
  tick_ = mainRunLoop().postDelayed(kTickSeconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->tick_.reset();
    // The chain of timers ends by itself once the movie is being finished.
    if (self->recording_ && !self->finishing_) self->tick();
  });
}

void GtkCameraPicker::pressLater(double seconds, void (GtkCameraPicker::*press)()) {
  std::weak_ptr<GtkCameraPicker> weak = weak_from_this();
  if (automatic_) mainRunLoop().cancel(*automatic_);
  automatic_ = mainRunLoop().postDelayed(seconds, [weak, press] {
    if (auto self = weak.lock()) {
      // Cleared before the press: a shutter press can reach beginMovie(), which schedules the
      // Stop, and clearing afterwards would lose that timer's id.
      self->automatic_.reset();
      ((*self).*press)();
    }
  });
}

// Forgets the ids as well as cancelling them, so it can be called again at any point of the
// capture.
void GtkCameraPicker::cancelTimers() {
  for (auto* timer : {&tick_, &limit_, &automatic_}) {
    if (*timer) mainRunLoop().cancel(**timer);
    timer->reset();
  }
}

// Closes without calling a handler and can be repeated, as the destructor does. The session goes
// before the window, because its frames are drawn into a widget of that window.
void GtkCameraPicker::dismiss() {
  over_ = true;
  cancelTimers();
  session_.reset();
  if (window_) {
    gtk_window_destroy(window_);
    window_ = nullptr;
  }
}

}  // namespace twk
