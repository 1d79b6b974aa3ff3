#pragma once
// Reading back what reaches the page: answers as (callbackId, status, message,
// keepCallback), and the statements plug-ins evaluate through evalJs.
#include "platform/foundation/json.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct TWKPageCallback {
  std::string callbackId;
  int status = 0;
  Json message;
  bool keepCallback = false;

  bool operator==(const TWKPageCallback&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TWKPageCallback& callback);

namespace twk {

// The answer a call of the page's function carries, or nothing when the call is not one
// of an answer.
std::optional<TWKPageCallback> callbackOf(const std::string& functionBody, const Json& arguments);

// The plug-in's own statement inside the evalJs wrapper, or nothing when the
// statement is not wrapped.
std::optional<std::string> unwrapEvalJs(std::string_view statement);

}  // namespace twk
