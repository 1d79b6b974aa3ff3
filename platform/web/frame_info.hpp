#pragma once
// Which frame of a page something came from, as the web engine vouches for it.
#include "platform/foundation/url.hpp"

#include <optional>
#include <string>
#include <vector>

namespace twk {

// The origin of a frame's document: scheme, host and port. Documents without a
// host (file: pages, opaque origins) have an empty host.
struct SecurityOrigin {
  std::string protocol;
  std::string host;
  int port = 0;
};

struct FrameInfo {
  bool mainFrame = false;
  // The URL of the frame's document; absent when the frame has none yet.
  std::optional<Url> url = {};
  SecurityOrigin securityOrigin = {};
  // The origins of the documents that embed this frame, its parent's first and the main
  // frame's last; empty for a main frame.
  std::vector<SecurityOrigin> ancestorOrigins = {};
};

// The origin a serialised origin text names ("app://localhost", "https://a.example:8443");
// empty for an opaque origin ("null") or a text that is not one.
SecurityOrigin securityOriginFromText(const std::string& text);

}  // namespace twk
