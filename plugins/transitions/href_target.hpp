#pragma once
// Where a transition's `href` sends the web view, from the page's current URL: nowhere
// (null or absent), the same page at another "#hash", or a sibling ".html" page with
// whatever follows ".html" (a query, a hash) kept.
#include "platform/foundation/url.hpp"

#include <optional>
#include <string>
#include <variant>

namespace transitions {

struct Stay {};
struct Refused {};
using HrefTarget = std::variant<Stay, twk::Url, Refused>;

// Refused for a text of neither form, or when the page has no URL to go on from.
[[nodiscard]] HrefTarget hrefTarget(const std::optional<std::string>& href, const std::optional<twk::Url>& current);

}  // namespace transitions
