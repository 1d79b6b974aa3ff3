#pragma once
// The desktop's audio session: policy state, and the microphone permission asked once
// per application in a dialog of the application window (answered from
// TANWICK_DIALOG_ANSWERS in unattended runs) and remembered in its user defaults.
#include "platform/media/audio_session.hpp"

#include <functional>
#include <vector>

namespace twk {

class GstAudioSession : public AudioSession {
 public:
  // The user-defaults key of the remembered answer.
  static constexpr const char* kPermissionKey = "TWKMicrophonePermission";

  bool answersToRecordPermission() const override { return true; }
  void requestRecordPermission(std::function<void(bool granted)> answer) override;

 private:
  // Requests that arrive while the dialog is up share its answer.
  std::vector<std::function<void(bool)>> waiting_;
};

}  // namespace twk
