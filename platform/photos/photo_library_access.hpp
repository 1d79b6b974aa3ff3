#pragma once
// Whether the application may read the user's photo library. The person is asked once, in
// a dialog as for the camera and the microphone (answered from TANWICK_DIALOG_ANSWERS in
// unattended runs), and the answer is remembered in the program's permission store.
#include <functional>
#include <optional>

namespace twk {

class PhotoLibraryAccess {
 public:
  // The remembered answer; none while the person has not been asked.
  static std::optional<bool> rememberedAnswer();
  // Asks the person, from any thread; `answer` runs once, on the main thread. Questions
  // that come while the dialog is up wait for its one answer, and one asked after an
  // answer was remembered gets that answer without a dialog.
  static void ask(std::function<void(bool granted)> answer);
};

}  // namespace twk
