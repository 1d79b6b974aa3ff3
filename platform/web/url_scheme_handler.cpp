/*
 * Looks a scheme up in a fixed list without regard to case, so "HTTPS" matches "https".
 */
#include "platform/web/url_scheme_handler.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace twk {

bool webViewHandlesURLScheme(std::string_view scheme) {
  static constexpr std::array<std::string_view, 10> builtIn = {"about", "blob",  "data",       "file", "ftp",
                                                               "http",  "https", "javascript", "ws",   "wss"};
  std::string lowered(scheme);
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(builtIn.begin(), builtIn.end(), lowered) != builtIn.end();
}

}  // namespace twk
