#pragma once
// The desktop's audio session: policy state, and the microphone permission asked once
// per application in a dialog of the application window (answered from
// TANWICK_DIALOG_ANSWERS in unattended runs) and remembered in the program's permission
// store.
#include "platform/media/audio_session.hpp"

#include <functional>

namespace twk {

class GstAudioSession : public AudioSession {
 public:
  bool answersToRecordPermission() const override { return true; }
  void requestRecordPermission(std::function<void(bool granted)> answer) override;
};

}  // namespace twk
