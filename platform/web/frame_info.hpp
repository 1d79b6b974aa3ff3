#pragma once
// Which frame of a page something came from, as the web engine vouches for it.
#include "platform/foundation/url.hpp"

#include <optional>
#include <string>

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
};

}  // namespace twk
