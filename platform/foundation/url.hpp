#pragma once
// URLs (RFC 3986): parsing into the parts the system reads, file URLs, and resolving
// a reference against a base.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace twk {

class Url {
 public:
  // Nothing when the text is not a URL with a scheme, or holds characters a URL
  // cannot carry (spaces, control characters).
  static std::optional<Url> parse(std::string_view text);
  // A file URL of an absolute path; directories end in "/".
  static Url fileURLWithPath(std::string_view path, bool isDirectory = false);

  // Resolves a reference against this URL (RFC 3986 section 5.2).
  std::optional<Url> resolve(std::string_view reference) const;

  const std::string& absoluteString() const { return text_; }
  // The scheme as written.
  const std::string& scheme() const { return scheme_; }
  const std::optional<std::string>& user() const { return user_; }
  const std::optional<std::string>& host() const { return host_; }
  const std::optional<int>& port() const { return port_; }
  // The path, percent-decoded, without a trailing "/" (except for the root "/").
  std::string path() const;
  const std::string& percentEncodedPath() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  // Everything after "scheme:".
  std::string resourceSpecifier() const;
  bool isFileURL() const;
  bool hasAuthority() const { return host_.has_value(); }
  std::string lastPathComponent() const;
  std::string pathExtension() const;
  // The URL without query and fragment.
  Url withoutQueryAndFragment() const;

  bool operator==(const Url& other) const { return text_ == other.text_; }

 private:
  void rebuild();

  std::string text_;
  std::string scheme_;
  std::optional<std::string> user_;
  std::optional<std::string> host_;
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// "%41" -> "A". Malformed escapes are kept as they stand.
std::string percentDecode(std::string_view text);
// Escapes every byte outside the unreserved set and `keep`.
std::string percentEncode(std::string_view text, std::string_view keep = "/");

struct URLRequest {
  Url url;
  // Seconds a load may take before it fails.
  double timeoutInterval = 60;
  // Header fields as sent (a scheme handler reads "Range" from here).
  std::map<std::string, std::string> allHTTPHeaderFields = {};

  // Header names are compared without regard to case.
  std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;
};

}  // namespace twk
