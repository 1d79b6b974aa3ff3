#include "platform/gstreamer/gst_audio_session.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/web/web_ui_presenter.hpp"

#include <tuple>

namespace twk {

void GstAudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
  auto defaults = UserDefaults::standardUserDefaults();
  if (auto remembered = defaults->objectForKey(kPermissionKey); remembered && remembered->is_boolean()) {
    mainRunLoop().post([answer = std::move(answer), granted = remembered->get<bool>()] { answer(granted); });
    return;
  }
  waiting_.push_back(std::move(answer));
  if (waiting_.size() > 1) return;
  // Closing the dialog presses its last button: no answer is a refusal.
  Alert alert{"Microphone",
              "This application wants to record audio from the microphone.",
              {"Allow", "Don't Allow"},
              std::nullopt};
  webUIPresenter().presentAlert(alert, [this, defaults](const AlertAnswer& pressed) {
    const bool granted = pressed.buttonIndex == 0;
    // The answer holds for this run even where the store cannot keep it; then it is asked again.
    std::ignore = defaults->setBool(granted, kPermissionKey);
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& answer : waiting) answer(granted);
  });
}

}  // namespace twk
