#pragma once
// The page side of script messages on WebKitGTK (see gtk_web_view.hpp for why): a
// stand-in for window.webkit.messageHandlers in the page's own script world, a
// forwarder in a private script world, and the envelope the forwarder posts.
#include "platform/web/script_message.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twk::script_message_bridge {

// The private script world the handlers are registered in.
inline constexpr const char* kWorldName = "tanwick-script-messages";

// Defines window.webkit.messageHandlers.<name>.postMessage for each name in the
// page's world; posting dispatches a DOM event on the frame's document. A body whose
// JSON text is longer than kMaximumScriptMessageLength throws a RangeError instead.
std::string pageScript(const std::vector<std::string>& handlerNames);
// Listens for those events in the private world and posts each body with the frame's
// location and the origins of the frames around it to the private handler of the same
// name. A body longer than kMaximumScriptMessageLength stays behind: only its length goes.
// When the frame's document starts it posts, on the first handler, that it did.
std::string privateWorldScript(const std::vector<std::string>& handlerNames);

// What the private world posts: a message of the page, or the news that a frame's
// document started (then only the name and the frame are set).
struct Envelope {
  enum class Kind { Message, FrameStarted };
  Kind kind = Kind::Message;
  ScriptMessage message;
};

// An envelope of the private world: one line of JSON (the name and the frame), then for a
// message a line break and the body's JSON text, which is not decoded here. Nothing when
// the text is not an envelope, or when a message's body was left behind for its length
// (logged).
std::optional<Envelope> readEnvelope(std::string_view envelopeText);

// WebKit runs the pages a web view opens with that view's content manager, so their
// messages arrive where the opener's do. Of the views that may have sent a message (the
// receiving view first, then those opened from it, each by its current URI), the index of
// the one whose page did: the one whose origin is the origin of the frame's top document,
// and among several such the one at the frame's own URL, else the first. Nothing when no
// view is at that origin: the sender is then unknown, never taken for the receiver.
std::optional<std::size_t> senderAmong(const FrameInfo& frame, const std::vector<std::string>& viewURIs);

}  // namespace twk::script_message_bridge
