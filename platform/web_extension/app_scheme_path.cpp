/*
 * Turns a media URL into a file path in the web folder, or into nothing when the URL must not be
 * served. The URL is cut down to its path first, then decoded, then normalised, and only then
 * checked, so that the checks see the path that will be opened.
 */
#include "platform/web_extension/app_scheme_path.hpp"

#include <filesystem>

namespace twk {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two digits must follow the percent sign: in "cut%2" only one does, and the whole text is
    // refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%20" gives 2 * 16 + 0 = 32, a space. The result is not decoded again, so "%2520" ends as
    // "%20".
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> appSchemeMediaPath(std::string_view uri, std::string_view scheme,
                                              const std::string& wwwFolder) {
  const std::string prefix = std::string(scheme) + "://";
  if (uri.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = uri.substr(prefix.size());
  // Without a query or fragment the search gives npos, and substr keeps everything.
  rest = rest.substr(0, rest.find_first_of("?#"));
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto path = percentDecoded(rest.substr(slash));
  // A NUL would end the name early once it is passed on as a C string.
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  // "media/../song.ogg" becomes "song.ogg", while a ".." that climbs above the start stays in
  // front.
  const std::filesystem::path relative = std::filesystem::path(path->substr(1)).lexically_normal();
  // Checking the first component is enough, as normalising leaves ".." only at the front. An
  // absolute path, as from "//etc/x", would replace the web folder in the join below.
  if (relative.empty() || *relative.begin() == ".." || *relative.begin() == "_app_file_" || relative.is_absolute()) {
    return std::nullopt;
  }
  return (std::filesystem::path(wwwFolder) / relative).string();
}

}  // namespace twk
