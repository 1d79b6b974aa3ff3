#pragma once
// The one way a fallible operation answers: a value (nothing, for `Result<void, E>`) or the
// typed error that prevented it. It converts to true on success everywhere, and it cannot
// be dropped without a word: a caller that deliberately ignores a failure writes
// `std::ignore = call();` with a comment saying why. `TWK_TRY(call())` gives the value of a
// success and hands a failure's error, as it is, to the caller.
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
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const E& error() const { return std::get<1>(state_); }

  // The value, or `fallback` where the failure's cause is of no use to the caller.
  T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }
  T valueOr(T fallback) && { return ok() ? std::move(std::get<0>(state_)) : std::move(fallback); }

  // For TWK_TRY: the value or the error, moved out.
  T releaseValue() && { return std::move(std::get<0>(state_)); }
  E releaseError() && { return std::move(std::get<1>(state_)); }

  // A success with this value.
  friend bool operator==(const Result& result, const T& value) { return result.ok() && result.value() == value; }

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

  void releaseValue() && {}
  E releaseError() && { return std::move(*error_); }

 private:
  std::optional<E> error_;
};

}  // namespace twk

// The value of a successful `expression` (nothing for `Result<void, E>`); a failure returns
// its error from the enclosing function, whose result has the same error type. An
// expression (a GNU statement expression, which GCC and Clang take), so it also stands
// alone as a statement: `auto file = TWK_TRY(open(path));`, `TWK_TRY(file.synchronize());`.
#define TWK_TRY(expression)                                                      \
  ({                                                                             \
    auto twk_try_result_ = (expression);                                         \
    if (!twk_try_result_.ok()) return std::move(twk_try_result_).releaseError(); \
    std::move(twk_try_result_).releaseValue();                                   \
  })
