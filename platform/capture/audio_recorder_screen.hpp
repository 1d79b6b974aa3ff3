#pragma once
// The recorder screen's window: a microphone picture, a record/stop toggle, the
// running time over a "recording" strip, and a Done button. Its owner decides what the
// controls do and tells the window what to show.
#include <functional>
#include <string>

namespace twk {

class AudioRecorderScreen {
 public:
  struct Handlers {
    std::function<void()> recordPressed;
    std::function<void()> donePressed;
  };

  virtual ~AudioRecorderScreen() = default;

  // The stop face and the recording strip while recording, the record face otherwise.
  virtual void setRecording(bool recording) = 0;
  virtual void setTimeText(const std::string& text) = 0;
  virtual void setRecordEnabled(bool enabled) = 0;
  virtual void setDoneEnabled(bool enabled) = 0;
  // Spoken by assistive technology.
  virtual void announce(const std::string& text) = 0;
  // Takes the window away; no handler runs after this.
  virtual void close() = 0;
};

}  // namespace twk
