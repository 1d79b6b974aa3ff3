#pragma once
// Gesture recognizers: attached to a view, each recognises one kind of gesture on it and
// calls its action. The backend that mirrors the view in real widgets installs the
// matching platform gesture; a recognised gesture is taken from the view underneath.
#include <functional>
#include <memory>

namespace twk {

class View;

class GestureRecognizer {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  explicit GestureRecognizer(Action action) : action_(std::move(action)) {}
  virtual ~GestureRecognizer() = default;
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // The view it is attached to, or null.
  std::shared_ptr<View> view() const { return view_.lock(); }
  // The backend calls this when the gesture has been recognised.
  void recognize() {
    if (action_) action_(*this);
  }

 private:
  friend class View;
  Action action_;
  std::weak_ptr<View> view_;
};

// A press held for `minimumPressDuration` seconds without moving further than
// `allowableMovement` points.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  float minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(float seconds) { minimumPressDuration_ = seconds; }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points) { allowableMovement_ = points; }

 private:
  float minimumPressDuration_ = 0.5f;
  double allowableMovement_ = 10;
};

}  // namespace twk
