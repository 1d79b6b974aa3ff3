#pragma once
// Asks the person, once per application, whether it may use something of theirs (the
// camera, the microphone, the photo library, the location) in an alert of the
// application window ("Allow" or "Don't Allow"; answered from TANWICK_DIALOG_ANSWERS in
// unattended runs), and remembers the answer in the program's `PermissionStore`, where no
// page reaches it. Every part of the program that needs one of these uses the same name,
// so that the person is asked once whoever asks first.
#include <functional>
#include <string>

namespace twk {

struct PermissionQuestion {
  // The name of the answer in the `PermissionStore`.
  std::string name;
  // The alert's title and message.
  std::string title;
  std::string message;
};

// The questions the program puts.
PermissionQuestion cameraQuestion();
PermissionQuestion microphoneQuestion();
PermissionQuestion photoLibraryQuestion();

// Answers with the remembered answer, or else asks the person and remembers what they
// said. From any thread; `answer` runs once, on the main run loop. Questions of one name
// that come while its alert is up wait for its one answer. Closing the alert is a refusal.
void askPermissionOnce(const PermissionQuestion& question, std::function<void(bool granted)> answer);

}  // namespace twk
