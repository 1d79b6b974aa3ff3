#pragma once
// The addresses the file service hands to the page:
//   twkfile://localhost/<filesystem name><full path>
// and, for photo-library assets, also assets-library:/<full path>.
#include "platform/foundation/url.hpp"

#include <optional>
#include <string>
#include <string_view>

class TWKFilesystemURL {
 public:
  // The text is parsed as a URL first; text that is no URL gives an object with
  // nothing set.
  static TWKFilesystemURL fileSystemURLWithString(std::string_view text);
  static TWKFilesystemURL fileSystemURLWithURL(const twk::Url& url);

  static std::optional<std::string> filesystemNameForLocalURI(const twk::Url& url);
  // The decoded path inside the filesystem, the query kept (decoded too); the root is "".
  static std::optional<std::string> fullPathForLocalURI(const twk::Url& url);

  // "twkfile://localhost/" + name + full path, joined without escaping.
  std::string absoluteURL() const;

  const std::optional<twk::Url>& url() const { return url_; }
  const std::optional<std::string>& fileSystemName() const { return fileSystemName_; }
  const std::optional<std::string>& fullPath() const { return fullPath_; }

 private:
  std::optional<twk::Url> url_;
  std::optional<std::string> fileSystemName_;
  std::optional<std::string> fullPath_;
};

namespace twk {

// The URL of `fullPath` in the filesystem `fileSystemName`, the path escaped so that it
// parses back to the same full path.
TWKFilesystemURL filesystemURLForFullPath(std::string_view fileSystemName, std::string_view fullPath);

// Escapes what may not stand in a URL path or query as "%" and two hexadecimal digits
// per UTF-8 byte: everything except letters, digits, "-._~", the separators "/" and
// "?", and "!$&'()*+,;=:@". "%" and "#" are escaped, so a name holding them survives
// the round trip.
std::string legacyURLEscape(std::string_view text);

}  // namespace twk
