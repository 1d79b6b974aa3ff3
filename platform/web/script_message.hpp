#pragma once
// Messages a page posts on window.webkit.messageHandlers.<name>.postMessage(body).
#include "platform/foundation/json.hpp"
#include "platform/web/frame_info.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace twk {

class WebView;
class UserContentController;

// The longest message body a page can post, in UTF-16 units of its JSON text (the
// page's own measure, JSON.stringify(body).length): 32 Mi units, 32 MiB of ASCII. A
// longer one never leaves the page: postMessage throws a RangeError. It bounds what a
// page, or a frame that may not send at all, makes the program copy and decode.
inline constexpr std::size_t kMaximumScriptMessageLength = std::size_t{32} << 20;

struct ScriptMessage {
  std::string name;
  // The posted value as JSON text (as JSON.stringify writes it: functions and other
  // values JSON cannot carry are dropped). Left to the receiver to decode, so that it can
  // refuse a sender first and decode a long text off the main thread.
  std::string bodyText;
  // The frame that posted the message, as the engine (not the page) reports it.
  FrameInfo frameInfo;
  std::weak_ptr<WebView> webView;
  // A text (UTF-8) that ends the body, an array: its last element, carried as it is
  // instead of inside the JSON text, which then holds the elements before it. A long text
  // is neither escaped into JSON text nor read back from it.
  std::optional<std::string> trailingText = std::nullopt;

  // The body decoded; null when the text is not JSON (the decoder logs why), or not an
  // array while a trailing text ends it.
  Json body() const;
};

class ScriptMessageHandler {
 public:
  virtual ~ScriptMessageHandler() = default;
  virtual void didReceiveScriptMessage(UserContentController& controller, const ScriptMessage& message) = 0;
};

}  // namespace twk
