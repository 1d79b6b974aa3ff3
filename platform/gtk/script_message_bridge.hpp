#pragma once
// The view's side of the page half's native peer on WebKitGTK (see gtk_web_view.hpp, and
// platform/web_extension/script_peer.hpp for the peer): the page script that stands for
// window.webkit.messageHandlers, what the view reads of the peer's user messages, and the
// scripts it sends the peer to run and the outcomes that come back.
#include "platform/foundation/json.hpp"
#include "platform/web/script_message.hpp"
#include "platform/web/web_error.hpp"

#include <glib.h>

#include <cstddef>
#include <cstdint>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace twk::script_message_bridge {

// Defines window.webkit.messageHandlers.<name>.postMessage for each name in the page's
// world, on the post function of the document's peer, which it takes before any script
// of the page runs. A body whose JSON text is longer than kMaximumScriptMessageLength
// throws a RangeError instead. Beside it, postMessageWithText(array, text) posts the array
// with the text as its last element, the text carried beside the JSON text of the others
// (ScriptMessage::trailingText), lone surrogates as U+FFFD as the JSON decoder reads them;
// the limit counts the text by its length.
std::string pageScript(const std::vector<std::string>& handlerNames);

// A statement's value as JSON (absent for undefined), or its error: as WebKit reports the
// outcome of a statement it evaluates itself.
using EvaluationOutcome = std::pair<std::optional<Json>, std::optional<WebError>>;

// What the peer tells the view: a message of the page, the news that a frame's document
// started with the bridge in it (then only the frame is set), or that the view's requests
// up to a number were run (then only that number and the outcomes are set).
struct PeerNews {
  enum class Kind { Message, FrameStarted, Evaluated };
  Kind kind = Kind::Message;
  ScriptMessage message;
  // The last of the view's requests the peer had run when it sent this (0 for none);
  // for a message, before the page posted it.
  std::uint64_t finishedRequest = 0;
  // Evaluated: the outcomes of that request's scripts that are not undefined, each with
  // the place of its script in the request.
  std::vector<std::pair<std::size_t, EvaluationOutcome>> outcomes;
};

// The news of a user message of the peer. Nothing when the message is none of the
// peer's, or when it tells of a message the peer left in the page for its length (logged).
std::optional<PeerNews> readPeerMessage(const char* name, GVariant* parameters);

// A script for the peer to run in the page: a statement, or, with arguments (an object
// of the parameters' names and values), the body of a function called with them.
struct Script {
  std::string text;
  std::optional<Json> arguments;
  bool wantsResult = false;
};

// What the view sends the peer to run scripts: the parameters of the request, and ahead of
// it those of a kEvaluationText message for each long text argument, in order. Floating.
struct EvaluationMessages {
  std::vector<GVariant*> textsAhead;
  GVariant* request = nullptr;
};

// The messages of request `number`, which asks the peer to run `scripts`, in order. Binary
// arguments move into the request as bytes, long texts into messages ahead of it as their
// UTF-8; the others go as their JSON text.
EvaluationMessages evaluationRequest(std::uint64_t number, std::vector<Script> scripts);

}  // namespace twk::script_message_bridge
