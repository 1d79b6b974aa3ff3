/*
 * Each setter stores its value first and then runs the display observer, so the observer reads the
 * new state.
 */
#include "platform/ui/button.hpp"

namespace twk {

void Button::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  displayChanged();
}

void Button::setTintColor(Color color) {
  tintColor_ = color;
  displayChanged();
}

void Button::sendAction() {
  if (target_) target_();
}

void Button::displayChanged() {
  if (displayObserver_) displayObserver_();
}

}  // namespace twk
