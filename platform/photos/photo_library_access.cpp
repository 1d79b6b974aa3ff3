#include "platform/photos/photo_library_access.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/web/web_ui_presenter.hpp"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace twk {

namespace {

// The answer given while the store could not keep it, good for as long as that store is
// the application's.
struct UnkeptAnswer {
  std::mutex mutex;
  std::weak_ptr<UserDefaults> store;
  bool granted = false;
};

UnkeptAnswer& unkeptAnswer() {
  static UnkeptAnswer answer;
  return answer;
}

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
    // The answer holds for this run even where the store cannot keep it; the next run asks again.
    auto store = UserDefaults::standardUserDefaults();
    if (!store->setBool(granted, PhotoLibraryAccess::kPermissionKey)) {
      auto& unkept = unkeptAnswer();
      std::lock_guard lock(unkept.mutex);
      unkept.store = store;
      unkept.granted = granted;
    }
    auto answers = std::exchange(waiting(), {});
    for (auto& each : answers) each(granted);
  });
}

}  // namespace

std::optional<bool> PhotoLibraryAccess::rememberedAnswer() {
  auto store = UserDefaults::standardUserDefaults();
  auto remembered = store->objectForKey(kPermissionKey);
  if (remembered && remembered->is_boolean()) return remembered->get<bool>();
  auto& unkept = unkeptAnswer();
  std::lock_guard lock(unkept.mutex);
  if (unkept.store.lock() == store) return unkept.granted;
  return std::nullopt;
}

void PhotoLibraryAccess::ask(std::function<void(bool granted)> answer) {
  mainRunLoop().post([answer = std::move(answer)]() mutable { askOnMainThread(std::move(answer)); });
}

}  // namespace twk
