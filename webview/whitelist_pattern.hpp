#pragma once
// One allow-list pattern: scheme, host, port and path, each either "any" or a compiled
// condition that a URL must meet.
#include "platform/foundation/url.hpp"
#include "webview/whitelist_regular_expression.hpp"

#include <optional>
#include <string>
#include <string_view>

class TWKWhitelistPattern {
 public:
  // Regular-expression source for a pattern text: every metacharacter (and "/") escaped,
  // with wildcards "*" reads as any text and a final "/*" also allows no path below,
  // and "$" appended so that the whole text must match.
  static std::string regexFromPattern(std::string_view pattern, bool allowWildcards);

  // An absent part, "*" (or "/*" for the path) stands for any value.
  TWKWhitelistPattern(const std::optional<std::string>& scheme, const std::optional<std::string>& host,
                      const std::optional<std::string>& port, const std::optional<std::string>& path);

  // Every present part must hold: scheme and host without regard to letter case, an
  // explicit port equal to ours, the decoded path with regard to case.
  bool matches(const twk::Url& url) const;

 private:
  std::optional<TWKRegularExpression> scheme_;
  std::optional<TWKRegularExpression> host_;
  std::optional<int> port_;
  std::optional<TWKRegularExpression> path_;
};
