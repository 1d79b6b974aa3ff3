#include "webview/whitelist.hpp"

#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/log.hpp"
#include "webview/whitelist_regular_expression.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// Matched from the start of the entry; whatever follows the longest match is dropped.
// Groups: 2 scheme, 3 host, 7 port, 8 path.
const TWKRegularExpression& entryGrammar() {
  static const TWKRegularExpression grammar(R"(^((\*|[A-Za-z-]+):/?/?)?(((\*\.)?[^*/:]+)|\*)?(:(\d+))?(/.*)?)",
                                            TWKRegularExpression::LetterCase::Sensitive);
  return grammar;
}

bool isNetworkScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "ftps";
}

// The characters a URL path may carry unescaped besides the unreserved ones.
constexpr std::string_view kPathCharacters = "/!$&'()*+,;=:@";

}  // namespace

TWKWhitelist::TWKWhitelist(const std::vector<std::string>& entries) {
  for (const auto& entry : entries) addWhiteListEntry(entry);
}

void TWKWhitelist::addWhiteListEntry(const std::string& entry) {
  if (!whitelist_) return;
  if (entry == "*") {
    twk::log("Unlimited access to network resources");
    whitelist_.reset();
    permittedSchemes_.reset();
    return;
  }
  // Every part of the grammar is optional, so it "matches" any text with nothing at all;
  // such an entry names nothing and is ignored like any other it cannot parse, rather
  // than turning into patterns for every http and https URL.
  auto groups = entryGrammar().captures(entry);
  if (!groups || (*groups)[0]->empty()) return;
  const std::optional<std::string>& scheme = (*groups)[2];
  std::optional<std::string> host = (*groups)[3];
  const std::optional<std::string>& port = (*groups)[7];
  const std::optional<std::string>& path = (*groups)[8];

  if ((scheme == "file" || scheme == "content") && !host) host = "*";
  if (scheme) {
    whitelist_->emplace_back(scheme, host, port, path);
  } else {
    whitelist_->emplace_back("http", host, port, path);
    whitelist_->emplace_back("https", host, port, path);
  }
  if (permittedSchemes_ && scheme) {
    if (*scheme == "*") {
      permittedSchemes_.reset();
    } else {
      permittedSchemes_->insert(*scheme);
    }
  }
}

bool TWKWhitelist::schemeIsAllowed(std::string_view scheme) const {
  if (isNetworkScheme(scheme)) return true;
  return !permittedSchemes_ || permittedSchemes_->contains(std::string(scheme));
}

bool TWKWhitelist::URLIsAllowed(const twk::Url& url, bool logFailure) const {
  if (!whitelist_) return true;
  const std::string scheme = twk::lowercase(url.scheme());
  const auto reject = [&] {
    if (logFailure) twk::writeLogLine(errorStringForURL(url));
    return false;
  };
  if (!schemeIsAllowed(scheme)) return reject();

  // A pattern written for every scheme ("*://host/path") covers the network schemes: the
  // URL is tried again under a scheme of its own, with port, query and fragment dropped.
  // Only worth building when that scheme could pass the scheme check at all, and only for
  // a URL with a host (without one the path would be read as the host).
  static constexpr std::string_view kDefaultScheme = "twk-default-scheme";
  if (isNetworkScheme(scheme) && url.host() && schemeIsAllowed(kDefaultScheme)) {
    const std::string anySchemeText =
        std::string(kDefaultScheme) + "://" + *url.host() + twk::percentEncode(url.path(), kPathCharacters);
    if (auto anySchemeURL = twk::Url::parse(anySchemeText); anySchemeURL && URLIsAllowed(*anySchemeURL, false))
      return true;
  }

  for (const auto& pattern : *whitelist_) {
    if (pattern.matches(url)) return true;
  }
  return reject();
}

std::string TWKWhitelist::errorStringForURL(const twk::Url& url) const {
  return twk::formatLogLine(whitelistRejectionFormatString_, {twk::LogArg(url.absoluteString())});
}

bool TWKWhitelist::isIPv4Address(std::string_view text) {
  int parts = 0;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    const std::string_view part = dot == std::string_view::npos ? text.substr(start) : text.substr(start, dot - start);
    ++parts;
    if (part != "*") {
      if (part.empty() || part.size() > 3 ||
          !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
      int value = 0;
      std::from_chars(part.data(), part.data() + part.size(), value);
      if (value > 255) return false;
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}
