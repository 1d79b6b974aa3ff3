#pragma once
// A completion handler that answers exactly once: the first call wins, later calls
// are ignored, and when every copy is dropped unanswered the fallback answer is
// given, so a page waiting on a dialog or a navigation waiting on a decision never
// hangs.
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

namespace twk {

template <typename... Args>
class CompletionOnce {
 public:
  CompletionOnce(std::function<void(Args...)> answer, std::tuple<Args...> fallback)
      : state_(std::make_shared<State>(std::move(answer), std::move(fallback))) {}

  void operator()(Args... args) const { state_->answer(std::forward<Args>(args)...); }
  bool answered() const { return state_->answered; }

 private:
  struct State {
    State(std::function<void(Args...)> answerFunction, std::tuple<Args...> fallbackAnswer)
        : function(std::move(answerFunction)), fallback(std::move(fallbackAnswer)) {}
    ~State() {
      if (!answered) std::apply([this](auto&&... args) { answer(std::move(args)...); }, std::move(fallback));
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void answer(Args... args) {
      if (answered) return;
      answered = true;
      // Released once used: what the answer captures must not outlive the answer.
      auto once = std::move(function);
      function = nullptr;
      if (once) once(std::forward<Args>(args)...);
    }

    std::function<void(Args...)> function;
    std::tuple<Args...> fallback;
    bool answered = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace twk
