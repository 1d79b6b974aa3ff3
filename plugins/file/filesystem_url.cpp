#include "plugins/file/filesystem_url.hpp"

namespace {

constexpr std::string_view kScheme = "twkfile";
constexpr std::string_view kHost = "localhost";
constexpr std::string_view kAssetsLibraryScheme = "assets-library";
constexpr std::string_view kAssetsLibraryPrefix = "assets-library:/";

bool isLocalTwkfile(const twk::Url& url) { return url.scheme() == kScheme && url.host() == std::string(kHost); }

}  // namespace

std::string twk::legacyURLEscape(std::string_view text) { return twk::percentEncode(text, "/?!$&'()*+,;=:@"); }

TWKFilesystemURL TWKFilesystemURL::fileSystemURLWithString(std::string_view text) {
  auto url = twk::Url::parse(text);
  if (!url) return TWKFilesystemURL();
  return fileSystemURLWithURL(*url);
}

TWKFilesystemURL TWKFilesystemURL::fileSystemURLWithURL(const twk::Url& url) {
  TWKFilesystemURL parsed;
  parsed.url_ = url;
  parsed.fileSystemName_ = filesystemNameForLocalURI(url);
  parsed.fullPath_ = fullPathForLocalURI(url);
  return parsed;
}

std::optional<std::string> TWKFilesystemURL::filesystemNameForLocalURI(const twk::Url& url) {
  if (isLocalTwkfile(url)) {
    // The first segment of the decoded path; repeated separators count as one.
    const std::string path = url.path();
    size_t begin = path.find_first_not_of('/');
    if (begin == std::string::npos) return std::nullopt;
    size_t end = path.find('/', begin);
    return path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  }
  if (url.scheme() == kAssetsLibraryScheme) return std::string(kAssetsLibraryScheme);
  return std::nullopt;
}

std::optional<std::string> TWKFilesystemURL::fullPathForLocalURI(const twk::Url& url) {
  if (isLocalTwkfile(url)) {
    // The full path follows the filesystem name in the path part; a "/" in the query
    // is no separator. The query is decoded like the path: a full path is plain text
    // throughout, so the URL made for one (`twk::filesystemURLForFullPath`) reads back as
    // the same full path.
    const std::string path = url.path();
    const size_t slash = path.empty() ? std::string::npos : path.find('/', 1);
    std::string fullPath = slash == std::string::npos ? std::string() : path.substr(slash);
    if (url.query()) fullPath += "?" + twk::percentDecode(*url.query());
    return fullPath;
  }
  if (url.scheme() == kAssetsLibraryScheme) {
    const std::string& text = url.absoluteString();
    return text.size() <= kAssetsLibraryPrefix.size() ? std::string() : text.substr(kAssetsLibraryPrefix.size());
  }
  return std::nullopt;
}

std::string TWKFilesystemURL::absoluteURL() const {
  return "twkfile://localhost/" + fileSystemName_.value_or("") + fullPath_.value_or("");
}

TWKFilesystemURL twk::filesystemURLForFullPath(std::string_view fileSystemName, std::string_view fullPath) {
  std::string text = std::string(kScheme) + "://" + std::string(kHost) + "/" + std::string(fileSystemName);
  if (fullPath.empty() || fullPath.front() != '/') text += '/';
  text += twk::legacyURLEscape(fullPath);
  return TWKFilesystemURL::fileSystemURLWithString(text);
}
