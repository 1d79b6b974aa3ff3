#include "platform/gtk/content_rule_list.hpp"

#include "platform/foundation/json.hpp"

namespace twk {

namespace {

// The rules' regular expressions match text literally only where every character with a
// meaning of its own is escaped.
std::string literalStart(const std::string& text) {
  std::string pattern = "^";
  for (const char c : text) {
    if (std::string_view(".*+?^$[](){}|\\/").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

}  // namespace

std::string contentRuleListOf(const std::vector<ResourceLoadRestriction>& restrictions) {
  if (restrictions.empty()) return "";
  Json rules = Json::array();
  for (const auto& restriction : restrictions) {
    Json trigger = {{"url-filter", literalStart(restriction.scheme + ":")}};
    if (!restriction.allowedFrameURLPrefixes.empty()) {
      Json prefixes = Json::array();
      for (const auto& prefix : restriction.allowedFrameURLPrefixes) prefixes.push_back(literalStart(prefix));
      trigger["unless-frame-url"] = std::move(prefixes);
    }
    rules.push_back({{"trigger", std::move(trigger)}, {"action", {{"type", "block"}}}});
  }
  return rules.dump();
}

}  // namespace twk
