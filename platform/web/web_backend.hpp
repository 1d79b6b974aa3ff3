#pragma once
// The platform's web views: the program installs the backend at start (WebKitGTK for
// the real program, the recording fake for unit tests), the system creates its web
// views through it.
#include "platform/ui/geometry.hpp"
#include "platform/web/web_view.hpp"
#include "platform/web/web_view_configuration.hpp"

#include <memory>

namespace twk {

class WebBackend {
 public:
  virtual ~WebBackend() = default;
  // Null when the platform cannot create a web view.
  virtual std::shared_ptr<WebView> makeWebView(const Rect& frame, const WebViewConfiguration& configuration) = 0;
};

// The installed backend. Using it before one is installed is a programming error and aborts.
WebBackend& webBackend();
void setWebBackend(std::shared_ptr<WebBackend> backend);

}  // namespace twk
