/*
 * Compiles the parts of an allow-list entry once and then tests URLs against them. The constructor
 * turns scheme, host and path text into expression source through regexFromPattern and reads the
 * port as a number, leaving a member unset where the part accepts anything. matches consults just
 * the members that are set, so a decision compiles nothing.
 */
#include "webview/whitelist_pattern.hpp"

#include <charconv>
#include <climits>

namespace {

bool isRegexMetacharacter(char c) {
  switch (c) {
    case '\\':
    case '^':
    case '$':
    case '.':
    case '|':
    case '?':
    case '*':
    case '+':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/': return true;
    default: return false;
  }
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The text's leading decimal digits as an integer, as the platform's integer reading of
// a string does: 0 without digits, saturated at the integer bounds.
int integerValue(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars leaves the value untouched on overflow, so the sign picks the bound.
  if (error == std::errc::result_out_of_range) return text.starts_with('-') ? INT_MIN : INT_MAX;
  return error == std::errc() ? value : 0;
}

}  // namespace

std::string TWKWhitelistPattern::regexFromPattern(std::string_view pattern, bool allowWildcards) {
  std::string regex;
  regex.reserve(pattern.size() * 2 + 8);
  for (char c : pattern) {
    if (c == '*' && allowWildcards) {
      regex += ".*";
    } else {
      if (isRegexMetacharacter(c)) regex += '\\';
      regex += c;
    }
  }
  // "/docs/*" must also allow "/docs" itself.
  if (allowWildcards && endsWith(regex, "\\/.*")) {
    regex.resize(regex.size() - 4);
    regex += "(\\/.*)?";
  }
  // Expressions are anchored at the start; without this, "example.com" would also accept
  // "example.com.org".
  regex += '$';
  return regex;
}

TWKWhitelistPattern::TWKWhitelistPattern(const std::optional<std::string>& scheme,
                                         const std::optional<std::string>& host, const std::optional<std::string>& port,
                                         const std::optional<std::string>& path) {
  using LetterCase = TWKRegularExpression::LetterCase;
  if (scheme && *scheme != "*") {
    scheme_.emplace(regexFromPattern(*scheme, false), LetterCase::Insensitive);
  }
  if (host && *host != "*") {
    if (host->starts_with("*.")) {
      // The domain itself and any subdomain of it.
      host_.emplace("([a-z0-9.-]*\\.)?" + regexFromPattern(std::string_view(*host).substr(2), false),
                    LetterCase::Insensitive);
    } else {
      host_.emplace(regexFromPattern(*host, false), LetterCase::Insensitive);
    }
  }
  if (port && *port != "*") port_ = integerValue(*port);
  if (path && *path != "/*") {
    path_.emplace(regexFromPattern(*path, true), LetterCase::Sensitive);
  }
}

bool TWKWhitelistPattern::matches(const twk::Url& url) const {
  if (scheme_ && !scheme_->matches(url.scheme())) return false;
  if (host_ && !(url.host() && host_->matches(*url.host()))) return false;
  // A URL that writes no port fails here, even if ours is its scheme's default.
  if (port_ && url.port() != port_) return false;
  if (path_ && !path_->matches(url.path())) return false;
  return true;
}
