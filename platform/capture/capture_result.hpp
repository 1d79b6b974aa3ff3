#pragma once
// The outcome of a fallible capture operation: a value, or the description of what
// prevented it.
#include <optional>
#include <string>
#include <utility>

namespace twk {

struct CaptureError {
  std::string description;
};

template <typename T>
class [[nodiscard]] CaptureResult {
 public:
  CaptureResult(T value) : value_(std::move(value)) {}
  CaptureResult(CaptureError error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  const T* operator->() const { return &*value_; }
  const CaptureError& error() const { return *error_; }

 private:
  std::optional<T> value_;
  std::optional<CaptureError> error_;
};

}  // namespace twk
