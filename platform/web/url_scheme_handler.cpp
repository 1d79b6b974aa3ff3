#include "platform/web/url_scheme_handler.hpp"

#include "platform/foundation/ascii_case.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace twk {

bool webViewHandlesURLScheme(std::string_view scheme) {
  static constexpr std::array<std::string_view, 10> builtIn = {"about", "blob",  "data",       "file", "ftp",
                                                               "http",  "https", "javascript", "ws",   "wss"};
  return std::find(builtIn.begin(), builtIn.end(), lowercase(scheme)) != builtIn.end();
}

}  // namespace twk
