#include "plugins/dialogs/dialogs_plugin.hpp"

#include "platform/foundation/bundle.hpp"
#include "platform/ui/system_sound.hpp"
#include "platform/web/web_ui_presenter.hpp"

#include <algorithm>
#include <deque>
#include <memory>

namespace {

// The label of an alert's one button when the page sends none, and the one button of a
// dialog whose list is empty: a dialog without a button could never answer.
constexpr const char* kDefaultButton = "OK";
// Counts beyond this are read as this (a count too large for an integer is not one).
constexpr double kMostBeeps = 1e6;
// Dialogs on screen at once, each over the one before. The others wait as their texts and
// their answer only: a window is built for a dialog when its turn comes.
constexpr std::size_t kMostDialogsOnScreen = 3;

struct PendingAlert {
  twk::Alert alert;
  std::function<void(const twk::AlertAnswer&)> answer;
};

std::deque<std::shared_ptr<PendingAlert>>& pendingAlerts() {
  static std::deque<std::shared_ptr<PendingAlert>> list;
  return list;
}

// Where the dialogs that have left the list stand: one may be on its way to the screen,
// the others are on screen until answered.
struct Presentation {
  bool presenting = false;
  std::size_t onScreen = 0;
};

Presentation& presentation() {
  static Presentation state;
  return state;
}

std::string textArgument(const TWKInvokedUrlCommand& command, size_t index) {
  return command.argumentAtIndex(index, Json(""), TWKArgumentClass::String)->get<std::string>();
}

// A label list as the page sends it. A single text stands for a one-button list; other
// values in the list show as their JSON text, nothing as an empty label.
std::vector<std::string> buttonLabels(const TWKInvokedUrlCommand& command, size_t index) {
  std::vector<std::string> labels;
  const auto value = command.argumentAtIndex(index);
  if (value && value->is_string()) labels.push_back(value->get<std::string>());
  if (value && value->is_array()) {
    for (const auto& label : *value) {
      labels.push_back(label.is_string() ? label.get<std::string>() : label.is_null() ? std::string() : label.dump());
    }
  }
  if (labels.empty()) labels.emplace_back(kDefaultButton);
  return labels;
}

}  // namespace

const TWKActionTable& TWKNotification::actions() const {
  static const auto table = TWKActionTable::of<TWKNotification>({
      {"alert", &TWKNotification::alert},
      {"confirm", &TWKNotification::confirm},
      {"prompt", &TWKNotification::prompt},
      {"beep", &TWKNotification::beep},
  });
  return table;
}

void TWKNotification::alert(const TWKInvokedUrlCommand& command) {
  auto label = command.argumentAtIndex(2, Json(kDefaultButton), TWKArgumentClass::String)->get<std::string>();
  showDialogWithMessage(textArgument(command, 0), textArgument(command, 1), {label}, std::nullopt, command.callbackId(),
                        "alert");
}

void TWKNotification::confirm(const TWKInvokedUrlCommand& command) {
  showDialogWithMessage(textArgument(command, 0), textArgument(command, 1), buttonLabels(command, 2), std::nullopt,
                        command.callbackId(), "alert");
}

void TWKNotification::prompt(const TWKInvokedUrlCommand& command) {
  showDialogWithMessage(textArgument(command, 0), textArgument(command, 1), buttonLabels(command, 2),
                        textArgument(command, 3), command.callbackId(), "prompt");
}

void TWKNotification::showDialogWithMessage(const std::string& message, const std::string& title,
                                            const std::vector<std::string>& buttons,
                                            const std::optional<std::string>& defaultText,
                                            const std::optional<std::string>& callbackId,
                                            const std::string& dialogType) {
  const bool isPrompt = dialogType == "prompt";
  auto pending = std::make_shared<PendingAlert>();
  pending->alert =
      twk::shownAlert({title, message, buttons, isPrompt ? std::optional(defaultText.value_or("")) : std::nullopt});
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  pending->answer = [weakSelf, callbackId, isPrompt](const twk::AlertAnswer& answer) {
    auto self = weakSelf.lock();
    auto delegate = self ? self->commandDelegate() : nullptr;
    if (!delegate) return;  // the host has ended; no page waits any more
    const auto position = static_cast<std::int64_t>(answer.buttonIndex) + 1;
    auto result = isPrompt ? TWKPluginResult::resultWithStatusMessageAsDictionary(
                                 TWKCommandStatusOK, {{"buttonIndex", position}, {"input1", answer.text}})
                           : TWKPluginResult::resultWithStatusMessageAsNSInteger(TWKCommandStatusOK, position);
    delegate->sendPluginResult(result, callbackId);
  };
  pendingAlerts().push_back(pending);
  presentAlertcontroller();
}

size_t TWKNotification::pendingAlertCount() { return pendingAlerts().size(); }

// The head goes on screen once the dialog before it is there, as long as fewer than the
// most are on screen; each answer makes room for the next.
void TWKNotification::presentAlertcontroller() {
  auto& state = presentation();
  if (pendingAlerts().empty() || state.presenting || state.onScreen >= kMostDialogsOnScreen) return;
  auto head = pendingAlerts().front();
  state.presenting = true;
  // A dialog may be answered before the presenter has told that it is on screen.
  enum class Stage { Presenting, OnScreen, Answered };
  auto stage = std::make_shared<Stage>(Stage::Presenting);
  auto answered = [answer = head->answer, stage](const twk::AlertAnswer& pressed) {
    if (*stage == Stage::OnScreen) --presentation().onScreen;
    *stage = Stage::Answered;
    answer(pressed);
    presentAlertcontroller();
  };
  twk::webUIPresenter().presentAlert(head->alert, std::move(answered), [head, stage] {
    auto& list = pendingAlerts();
    if (!list.empty() && list.front() == head) list.pop_front();
    presentation().presenting = false;
    if (*stage == Stage::Presenting) {
      *stage = Stage::OnScreen;
      ++presentation().onScreen;
    }
    presentAlertcontroller();
  });
}

void TWKNotification::beep(const TWKInvokedUrlCommand& command) {
  const Json count = *command.argumentAtIndex(0, Json(1), TWKArgumentClass::Number);
  const double beeps = count.is_boolean() ? (count.get<bool>() ? 1 : 0) : count.get<double>();
  // Each sound carries how many are still to come; 0 or less plays one.
  playBeep(beeps >= 1 ? static_cast<long>(std::min(beeps, kMostBeeps)) - 1 : 0);
}

void TWKNotification::playBeep(long remaining) {
  auto bundle = twk::Bundle::mainBundle();
  auto sound = bundle ? bundle->pathForResource("TWKNotification.bundle/beep", "wav") : std::nullopt;
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  twk::systemSoundPlayer().play(sound, [weakSelf, remaining] {
    auto self = std::static_pointer_cast<TWKNotification>(weakSelf.lock());
    if (self && remaining >= 1) self->playBeep(remaining - 1);
  });
}
