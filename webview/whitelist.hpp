#pragma once
// An allow-list: URL patterns built from entries such as "https://*.example.com/docs/*",
// the schemes beyond http, https, ftp and ftps that may be allowed at all, and the line
// logged for a rejected URL.
#include "platform/foundation/url.hpp"
#include "webview/whitelist_pattern.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TWKWhitelist {
 public:
  using Patterns = std::vector<TWKWhitelistPattern>;
  using Schemes = std::set<std::string>;

  // Adds every entry in order (`addWhiteListEntry`).
  explicit TWKWhitelist(const std::vector<std::string>& entries = {});

  // An entry "*" makes the list unlimited for good; any other entry is parsed into
  // scheme, host, port and path, and one that names no scheme covers http and https.
  void addWhiteListEntry(const std::string& entry);

  bool schemeIsAllowed(std::string_view scheme) const;
  bool URLIsAllowed(const twk::Url& url, bool logFailure = true) const;
  std::string errorStringForURL(const twk::Url& url) const;

  // Four "."-separated parts, each "*" or a number from 0 to 255.
  static bool isIPv4Address(std::string_view text);

  // Absent: unlimited, every URL is allowed.
  const std::optional<Patterns>& whitelist() const { return whitelist_; }
  void setWhitelist(std::optional<Patterns> patterns) { whitelist_ = std::move(patterns); }
  // Absent: every scheme is permitted.
  const std::optional<Schemes>& permittedSchemes() const { return permittedSchemes_; }
  void setPermittedSchemes(std::optional<Schemes> schemes) { permittedSchemes_ = std::move(schemes); }
  const std::string& whitelistRejectionFormatString() const { return whitelistRejectionFormatString_; }
  void setWhitelistRejectionFormatString(std::string format) { whitelistRejectionFormatString_ = std::move(format); }

 private:
  std::optional<Patterns> whitelist_ = Patterns{};
  std::optional<Schemes> permittedSchemes_ = Schemes{};
  std::string whitelistRejectionFormatString_ = "ERROR whitelist rejection: url='%@'";
};
