#pragma once
// How the program puts something in front of the person using it and waits for their
// answer: alerts with buttons (and one optional text field), extra web views shown over
// the current content, and panels shown inside the window (a date picker's). The program
// installs the presenter of its backend at start; every dialog of the program goes
// through it, so one answer file drives them all when the program runs unattended.
#include "platform/foundation/json.hpp"
#include "platform/ui/view.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

struct Alert {
  std::string title;
  std::string message;
  // Button titles, in the order they are shown.
  std::vector<std::string> buttons;
  // The initial text of the alert's one text field; absent for an alert without one.
  std::optional<std::string> textField;
};

// The most characters of one text of an alert (its title, its message, a button's title,
// the field's text) that are shown: about a screenful of a window's wrapped lines. Laying
// out a text of millions of characters would hold the main thread for seconds, and an
// alert waiting its turn would keep all of it.
inline constexpr std::size_t kMaximumAlertTextCharacters = 4000;

// `text` (UTF-8) as an alert shows it: a longer one is cut after
// kMaximumAlertTextCharacters characters, never inside one, and ends with "…". Only
// what is kept is looked at, so a text of any length costs no more than a short one.
std::string alertText(std::string_view text);
// The alert with each of its texts as `alertText` gives it.
Alert shownAlert(Alert alert);

struct AlertAnswer {
  std::size_t buttonIndex = 0;
  // The text field's text when the button was pressed (empty without a text field).
  std::string text;
};

class WebUIPresenter {
 public:
  virtual ~WebUIPresenter() = default;
  // Shows the alert over the application window. `presented` runs once, on a later turn,
  // when the alert is on screen (at the latest just before its answer); `answer` runs
  // once, when a button is pressed; the alert then goes away. Closing the alert's window
  // (or Escape) presses its last button.
  virtual void presentAlert(const Alert& alert, std::function<void(const AlertAnswer&)> answer,
                            std::function<void()> presented) = 0;
  void presentAlert(const Alert& alert, std::function<void(const AlertAnswer&)> answer) {
    presentAlert(alert, std::move(answer), {});
  }
  // Shows a view over the current content until it is dismissed.
  virtual void presentView(const std::shared_ptr<View>& view) = 0;
  virtual void dismissView(const std::shared_ptr<View>& view) = 0;
  // A panel named `name` that its owner has just put into the window, which a person
  // answers through the panel's own controls. When answers are scripted, the next
  // scripted answer is handed to `scripted` instead, on a later turn, and the owner acts
  // on it as the person would have.
  virtual void presentPanel(const std::string& name, std::function<void(const Json& answer)> scripted) = 0;
};

// The installed presenter. Using it before one is installed is a programming error and aborts.
WebUIPresenter& webUIPresenter();
void setWebUIPresenter(std::shared_ptr<WebUIPresenter> presenter);

}  // namespace twk
