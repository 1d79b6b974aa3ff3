#include "platform/web/permission_question.hpp"

#include "platform/foundation/permission_store.hpp"
#include "platform/foundation/rule_checks.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/web/web_ui_presenter.hpp"

#include <map>
#include <utility>
#include <vector>

namespace twk {

namespace {

// The answers waiting for each question on screen. Main thread only.
std::map<std::string, std::vector<std::function<void(bool)>>>& waiting() {
  TWK_ASSERT_MAIN_THREAD();
  static std::map<std::string, std::vector<std::function<void(bool)>>> questions;
  return questions;
}

void askOnMainThread(const PermissionQuestion& question, std::function<void(bool)> answer) {
  auto store = PermissionStore::current();
  if (auto known = store->answer(question.name)) return answer(*known);
  auto& answers = waiting()[question.name];
  answers.push_back(std::move(answer));
  if (answers.size() > 1) return;
  Alert alert{question.title, question.message, {"Allow", "Don't Allow"}, std::nullopt};
  webUIPresenter().presentAlert(alert, [store, name = question.name](const AlertAnswer& pressed) {
    const bool granted = pressed.buttonIndex == 0;
    store->remember(name, granted);
    auto node = waiting().extract(name);
    if (node.empty()) return;
    for (auto& each : node.mapped()) each(granted);
  });
}

}  // namespace

PermissionQuestion cameraQuestion() {
  return {PermissionStore::kCamera, "Camera", "This application wants to use the camera."};
}

PermissionQuestion microphoneQuestion() {
  return {PermissionStore::kMicrophone, "Microphone", "This application wants to record audio from the microphone."};
}

PermissionQuestion photoLibraryQuestion() {
  return {PermissionStore::kPhotoLibrary, "Photos",
          "This application wants to read the pictures and videos of your photo library."};
}

void askPermissionOnce(const PermissionQuestion& question, std::function<void(bool granted)> answer) {
  mainRunLoop().post(
      [question, answer = std::move(answer)]() mutable { askOnMainThread(question, std::move(answer)); });
}

}  // namespace twk
