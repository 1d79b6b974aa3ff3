#pragma once
// A push button: a title for its normal state, a tint colour for its title, and a target
// that runs when it is pressed. The backend's control shows the model and presses it.
#include "platform/ui/color.hpp"
#include "platform/ui/view.hpp"

#include <functional>
#include <optional>
#include <string>

namespace twk {

class Button : public View {
 public:
  using View::View;

  // Absent: the button shows no title.
  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const Color& tintColor() const { return tintColor_; }
  void setTintColor(Color color);

  void setTarget(std::function<void()> target) { target_ = std::move(target); }
  // What pressing the button does: runs its target.
  void sendAction();

  // The backend's control follows the model: `observer` runs after a change of title or tint.
  void setDisplayObserver(std::function<void()> observer) { displayObserver_ = std::move(observer); }

 private:
  void displayChanged();

  std::optional<std::string> title_;
  Color tintColor_ = Color::black();
  std::function<void()> target_;
  std::function<void()> displayObserver_;
};

}  // namespace twk
