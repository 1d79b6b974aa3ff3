#pragma once
// The one way a fallible operation answers: a value (nothing, for `Result<void, E>`) or the
// typed error that prevented it. It converts to true on success everywhere, and it cannot
// be dropped without a word: a caller that deliberately ignores a failure writes
// `std::ignore = call();` with a comment saying why.
#include <optional>
#include <utility>
#include <variant>

namespace twk {

template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const E& error() const { return *error_; }

 private:
  std::optional<E> error_;
};

}  // namespace twk

// Returns the error of a failing `expression` from the enclosing function, whose result
// has the same error type; goes on when it succeeds.
#define TWK_TRY(expression)                                           \
  do {                                                                \
    if (auto twk_try_result_ = (expression); !twk_try_result_.ok()) { \
      return twk_try_result_.error();                                 \
    }                                                                 \
  } while (false)
