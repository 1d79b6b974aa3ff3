#pragma once
// What the page's user-interface requests need from the application window: alerts
// with buttons (and one optional text field), and extra web views shown over the
// current content. The program installs the presenter of its backend at start.
#include "platform/ui/view.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

struct AlertAnswer {
  std::size_t buttonIndex = 0;
  // The text field's text when the button was pressed (empty without a text field).
  std::string text;
};

class WebUIPresenter {
 public:
  virtual ~WebUIPresenter() = default;
  // Shows the alert over the application window. `answer` runs once, when a button is
  // pressed; the alert then goes away.
  virtual void presentAlert(const Alert& alert, std::function<void(const AlertAnswer&)> answer) = 0;
  // Shows a view over the current content until it is dismissed.
  virtual void presentView(const std::shared_ptr<View>& view) = 0;
  virtual void dismissView(const std::shared_ptr<View>& view) = 0;
};

// The installed presenter. Using it before one is installed is a programming error and aborts.
WebUIPresenter& webUIPresenter();
void setWebUIPresenter(std::shared_ptr<WebUIPresenter> presenter);

}  // namespace twk
