/*
 * Shows the recorder window and passes button presses to the handlers; it records nothing itself.
 * The owner answers through the setters, which change the strip, the time and the buttons. In
 * unattended runs the same setters drive the next automatic press: setRecording(true) schedules
 * the stop, and the end of the recording schedules Done. The button signals hold a bare pointer to
 * the screen, so close() must destroy the window before the screen goes, which the destructor sees
 * to.
 */
#include "platform/gtk/gtk_audio_recorder_screen.hpp"

#include "platform/gtk/gtk_capture_window.hpp"

namespace twk {

// Building and scheduling happen here and not in the constructor, because pressLater() takes a
// weak pointer to the screen, which exists only once a shared pointer owns it.
std::shared_ptr<GtkAudioRecorderScreen> GtkAudioRecorderScreen::present(Handlers handlers) {
  auto screen = std::make_shared<GtkAudioRecorderScreen>(std::move(handlers));
  screen->build();
  if (screen->automation_) {
    // An automation that presses the shutter starts with Record; any other one goes straight to
    // Done.
    screen->pressLater(screen->automation_->delaySeconds,
                       screen->automation_->press == CaptureAutomation::Press::Shutter
                           ? &GtkAudioRecorderScreen::pressRecord
                           : &GtkAudioRecorderScreen::pressDone);
  }
  return screen;
}

GtkAudioRecorderScreen::GtkAudioRecorderScreen(Handlers handlers)
    : handlers_(std::move(handlers)), automation_(captureAutomationFromEnvironment()) {}

GtkAudioRecorderScreen::~GtkAudioRecorderScreen() { close(); }

void GtkAudioRecorderScreen::build() {
  window_ = makeCaptureWindow("Audio", 360, 420);
  GtkWidget* header = gtk_header_bar_new();
  doneButton_ = gtk_button_new_with_label("Done");
  gtk_widget_add_css_class(doneButton_, "suggested-action");
  g_signal_connect(
      doneButton_, "clicked",
      G_CALLBACK(+[](GtkButton*, gpointer self) { static_cast<GtkAudioRecorderScreen*>(self)->pressDone(); }), this);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(header), doneButton_);
  gtk_window_set_titlebar(window_, header);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  strip_ = gtk_center_box_new();
  gtk_widget_add_css_class(strip_, "tanwick-recorder-strip");
  timeLabel_ = gtk_label_new("0:00");
  gtk_accessible_update_property(GTK_ACCESSIBLE(timeLabel_), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                 "recorded time in minutes and seconds", -1);
  gtk_center_box_set_center_widget(GTK_CENTER_BOX(strip_), timeLabel_);
  gtk_box_append(GTK_BOX(box), strip_);

  GtkWidget* microphone = gtk_image_new_from_icon_name("audio-input-microphone-symbolic");
  gtk_image_set_pixel_size(GTK_IMAGE(microphone), 160);
  gtk_widget_set_vexpand(microphone, TRUE);
  gtk_box_append(GTK_BOX(box), microphone);

  recordButton_ = gtk_button_new_from_icon_name("media-record-symbolic");
  gtk_widget_add_css_class(recordButton_, "circular");
  gtk_widget_set_halign(recordButton_, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(recordButton_, 16);
  gtk_widget_set_margin_bottom(recordButton_, 24);
  gtk_widget_set_size_request(recordButton_, 64, 64);
  gtk_accessible_update_property(GTK_ACCESSIBLE(recordButton_), GTK_ACCESSIBLE_PROPERTY_LABEL, "toggle audio recording",
                                 -1);
  g_signal_connect(
      recordButton_, "clicked",
      G_CALLBACK(+[](GtkButton*, gpointer self) { static_cast<GtkAudioRecorderScreen*>(self)->pressRecord(); }), this);
  gtk_box_append(GTK_BOX(box), recordButton_);
  gtk_window_set_child(window_, box);
  // Closing the window is Done, also while recording: the clip is completed first.
  g_signal_connect(window_, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer self) -> gboolean {
                     auto* screen = static_cast<GtkAudioRecorderScreen*>(self);
                     // The handler may drop the last reference to the screen, so one is held until
                     // the call is over.
                     auto keep = screen->shared_from_this();
                     // Calls the handler directly, since pressDone() ignores a press while the
                     // Done button is insensitive.
                     if (screen->handlers_.donePressed) screen->handlers_.donePressed();
                     // TRUE keeps GTK from destroying the window itself; close() does that and
                     // clears window_ with it.
                     return TRUE;
                   }),
                   this);
  // Both buttons wait for the owner to enable them.
  setRecordEnabled(false);
  setDoneEnabled(false);
  gtk_window_present(window_);
}

void GtkAudioRecorderScreen::setRecording(bool recording) {
  if (!window_) return;
  // True only when a running recording stops, so a setRecording(false) before the first recording
  // does not schedule Done.
  const bool ended = recording_ && !recording;
  recording_ = recording;
  gtk_button_set_icon_name(GTK_BUTTON(recordButton_),
                           recording ? "media-playback-stop-symbolic" : "media-record-symbolic");
  if (recording) {
    gtk_widget_add_css_class(strip_, "recording");
  } else {
    gtk_widget_remove_css_class(strip_, "recording");
  }
  if (!automation_ || automation_->press != CaptureAutomation::Press::Shutter) return;
  if (recording) {
    recorded_ = true;
    // With a delay of 2 seconds, Record is pressed 2 seconds after the screen appears, stop 2
    // seconds after the recording is reported, and Done 2 seconds after it has ended.
    pressLater(automation_->delaySeconds, &GtkAudioRecorderScreen::pressRecord);
  } else if (ended) {
    pressLater(automation_->delaySeconds, &GtkAudioRecorderScreen::pressDone);
  }
}

// Like the other setters, does nothing after close(), when the widget pointers no longer point at
// living widgets.
void GtkAudioRecorderScreen::setTimeText(const std::string& text) {
  if (window_) gtk_label_set_text(GTK_LABEL(timeLabel_), text.c_str());
}

void GtkAudioRecorderScreen::setRecordEnabled(bool enabled) {
  if (window_) gtk_widget_set_sensitive(recordButton_, enabled);
}

void GtkAudioRecorderScreen::setDoneEnabled(bool enabled) {
  if (window_) gtk_widget_set_sensitive(doneButton_, enabled);
}

// Gives assistive technology the text as the description of the time label, in place of the one
// set in build(). The visible time is unchanged.
void GtkAudioRecorderScreen::announce(const std::string& text) {
  if (window_) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(timeLabel_), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, text.c_str(), -1);
  }
}

void GtkAudioRecorderScreen::pressRecord() {
  // Automatic presses arrive here without passing through GTK, so the button's sensitivity is
  // checked again. A press that finds it insensitive is dropped, not repeated.
  if (!window_ || !gtk_widget_get_sensitive(recordButton_)) return;
  // Unattended, a recording is pressed once and stopped once.
  if (automation_ && recorded_ && !recording_) return;
  auto keep = shared_from_this();
  if (handlers_.recordPressed) handlers_.recordPressed();
}

void GtkAudioRecorderScreen::pressDone() {
  if (!window_ || !gtk_widget_get_sensitive(doneButton_)) return;
  auto keep = shared_from_this();
  if (handlers_.donePressed) handlers_.donePressed();
}

// Keeps at most one automatic press pending: a new one replaces the old. The weak pointer lets the
// screen go while a press is still waiting.
void GtkAudioRecorderScreen::pressLater(double seconds, void (GtkAudioRecorderScreen::*press)()) {
  std::weak_ptr<GtkAudioRecorderScreen> weak = weak_from_this();
  if (automatic_) mainRunLoop().cancel(*automatic_);
  automatic_ = mainRunLoop().postDelayed(seconds, [weak, press] {
    if (auto self = weak.lock()) {
      // Cleared before the press, because the press can lead to setRecording() and a new timer,
      // whose id would be lost if this came afterwards.
      self->automatic_.reset();
      ((*self).*press)();
    }
  });
}

// Can be called again without effect, as the destructor does after an explicit close. No handler
// is called from here.
void GtkAudioRecorderScreen::close() {
  if (automatic_) mainRunLoop().cancel(*automatic_);
  automatic_.reset();
  if (window_) {
    gtk_window_destroy(window_);
    window_ = nullptr;
  }
}

}  // namespace twk
