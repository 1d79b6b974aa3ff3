#pragma once
// WebKit's content rule lists (the JSON it compiles into a content filter) for the loads
// a web view refuses its frames.
#include "platform/web/user_content_controller.hpp"

#include <string>
#include <vector>

namespace twk {

// One rule for each restriction: block every load of a URL of its scheme unless the
// requesting frame's URL starts with one of its prefixes. Empty for no restrictions.
std::string contentRuleListOf(const std::vector<ResourceLoadRestriction>& restrictions);

}  // namespace twk
