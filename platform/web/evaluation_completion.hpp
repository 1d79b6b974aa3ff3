#pragma once
// How an evaluation in the page ends, for the web view and for everything that evaluates
// through it: the statement's value as JSON (absent for undefined), or the error.
#include "platform/foundation/json.hpp"
#include "platform/web/web_error.hpp"

#include <functional>
#include <optional>

namespace twk {

using EvaluationCompletion =
    std::function<void(const std::optional<Json>& result, const std::optional<WebError>& error)>;

}  // namespace twk
