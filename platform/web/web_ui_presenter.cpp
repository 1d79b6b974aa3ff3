#include "platform/web/web_ui_presenter.hpp"

#include "platform/foundation/installed.hpp"

namespace twk {

namespace {
Installed<WebUIPresenter> installed("web UI presenter");
}  // namespace

std::string alertText(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (characters++ == kMaximumAlertTextCharacters) return std::string(text.substr(0, at)) + "\u2026";
  }
  return std::string(text);
}

Alert shownAlert(Alert alert) {
  alert.title = alertText(alert.title);
  alert.message = alertText(alert.message);
  for (auto& button : alert.buttons) button = alertText(button);
  if (alert.textField) alert.textField = alertText(*alert.textField);
  return alert;
}

WebUIPresenter& webUIPresenter() { return installed.get(); }

void setWebUIPresenter(std::shared_ptr<WebUIPresenter> presenter) { installed.set(std::move(presenter)); }

}  // namespace twk
