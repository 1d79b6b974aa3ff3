#pragma once
// Messages a page posts on window.webkit.messageHandlers.<name>.postMessage(body).
#include "platform/foundation/json.hpp"
#include "platform/web/frame_info.hpp"

#include <memory>
#include <string>

namespace twk {

class WebView;
class UserContentController;

struct ScriptMessage {
  std::string name;
  // The posted value converted to JSON (functions and other values JSON cannot
  // carry are dropped the way JSON.stringify drops them).
  Json body;
  // The frame that posted the message, as the engine (not the page) reports it.
  FrameInfo frameInfo;
  std::weak_ptr<WebView> webView;
};

class ScriptMessageHandler {
 public:
  virtual ~ScriptMessageHandler() = default;
  virtual void didReceiveScriptMessage(UserContentController& controller, const ScriptMessage& message) = 0;
};

}  // namespace twk
