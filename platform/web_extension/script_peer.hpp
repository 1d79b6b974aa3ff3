#pragma once
// The native peer of the page half of the bridge, in WebKit's web process.
//
// Posting. When a document's window is made, the peer puts a function in the page's world
// (script_peer_wire::kPeerGlobal) that the page script, which runs before any script of
// the page, takes away; it gives the page script the post function of that document. A
// post goes to the view of the document's own page as a user message, with the frame as
// WebKit knows it: whether it is the main frame, its URL, and the origins of it and of
// the frames around it, read in a script world of the peer's own where the page cannot
// redefine `location`. A document never changes its origin or its place among its frames,
// so the frame is read once, when its window is made.
//
// Evaluating. The view's statements arrive together, as one numbered user message; each is
// evaluated on its own in the main frame's page world. The outcomes worth telling go back
// at once in a message of their own; that the request ran goes with the page's next
// message, or a moment later when the page is quiet (script_peer_wire.hpp). The promise
// reactions a statement queues run before the next statement starts, as they do when
// WebKit evaluates a statement itself.
typedef struct _WebKitWebProcessExtension WebKitWebProcessExtension;

namespace twk {

void installScriptPeer(WebKitWebProcessExtension* extension);

}  // namespace twk
