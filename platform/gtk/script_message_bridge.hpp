#pragma once
// The page side of script messages on WebKitGTK (see gtk_web_view.hpp for why): a
// stand-in for window.webkit.messageHandlers in the page's own script world, a
// forwarder in a private script world, and the envelope the forwarder posts.
#include "platform/web/script_message.hpp"

#include <optional>
#include <string>
#include <vector>

namespace twk::script_message_bridge {

// The private script world the handlers are registered in.
inline constexpr const char* kWorldName = "tanwick-script-messages";

// Defines window.webkit.messageHandlers.<name>.postMessage for each name in the
// page's world; posting dispatches a DOM event on the frame's document.
std::string pageScript(const std::vector<std::string>& handlerNames);
// Listens for those events in the private world and posts each body with the
// frame's location to the private handler of the same name.
std::string privateWorldScript();

// The message an envelope of the private world (JSON text; the body inside it is JSON
// text again) carries; nothing when the envelope is not one.
std::optional<ScriptMessage> messageFromEnvelope(const std::string& envelopeText);

}  // namespace twk::script_message_bridge
