#include "platform/photos/photo_library_access.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/web/web_ui_presenter.hpp"

#include <tuple>
#include <utility>
#include <vector>

namespace twk {

namespace {

// Main thread only.
std::vector<std::function<void(bool)>>& waiting() {
  static std::vector<std::function<void(bool)>> answers;
  return answers;
}

void askOnMainThread(std::function<void(bool)> answer) {
  if (auto known = PhotoLibraryAccess::rememberedAnswer()) return answer(*known);
  waiting().push_back(std::move(answer));
  if (waiting().size() > 1) return;
  // Closing the dialog presses its last button: no answer is a refusal.
  Alert alert{"Photos",
              "This application wants to read the pictures and videos of your photo library.",
              {"Allow", "Don't Allow"},
              std::nullopt};
  webUIPresenter().presentAlert(alert, [](const AlertAnswer& pressed) {
    const bool granted = pressed.buttonIndex == 0;
    // The answer holds for this run even where the store cannot keep it; then it is asked again.
    std::ignore = UserDefaults::standardUserDefaults()->setBool(granted, PhotoLibraryAccess::kPermissionKey);
    auto answers = std::exchange(waiting(), {});
    for (auto& each : answers) each(granted);
  });
}

}  // namespace

std::optional<bool> PhotoLibraryAccess::rememberedAnswer() {
  auto remembered = UserDefaults::standardUserDefaults()->objectForKey(kPermissionKey);
  if (!remembered || !remembered->is_boolean()) return std::nullopt;
  return remembered->get<bool>();
}

void PhotoLibraryAccess::ask(std::function<void(bool granted)> answer) {
  mainRunLoop().post([answer = std::move(answer)]() mutable { askOnMainThread(std::move(answer)); });
}

}  // namespace twk
