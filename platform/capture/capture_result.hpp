#pragma once
// The outcome of a fallible capture operation: a value, or the description of what
// prevented it.
#include "platform/foundation/result.hpp"

#include <string>

namespace twk {

struct CaptureError {
  std::string description;
};

// A value, or the failure that prevented it.
template <typename T>
using CaptureResult = Result<T, CaptureError>;

}  // namespace twk
