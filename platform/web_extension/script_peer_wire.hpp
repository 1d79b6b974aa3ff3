#pragma once
// What the program's web views and their pages' native peer (script_peer.hpp, in the web
// process) say to each other: the names of their user messages and the GVariant types of
// their parameters. Both sides include this header; neither reads the other's code.
namespace twk::script_peer_wire {

// The page-world global that holds a new document's peer until the page script takes it.
inline constexpr const char* kPeerGlobal = "__tanwickScriptPeer";

// A frame as WebKit knows it: whether it is the main frame, its URL ("" when it has
// none yet), its origin and the origins of the frames around it, its parent's first.
inline constexpr const char* kFrameType = "(bssas)";

// Peer -> view. A message the page posted: handler name, frame, body as JSON text.
inline constexpr const char* kScriptMessage = "tanwick.script-message";
inline constexpr const char* kScriptMessageType = "(s(bssas)s)";
// Peer -> view. A frame's document started with the bridge in it: the frame.
inline constexpr const char* kFrameStarted = "tanwick.frame-started";
// Peer -> view. A message left in the page for its length: name, frame, length.
inline constexpr const char* kRefusedMessage = "tanwick.refused-message";
inline constexpr const char* kRefusedMessageType = "(s(bssas)t)";

// View -> peer. Scripts to run, in order, each in the main frame's page world on its own:
// its kind (Script), whether its result is wanted, its text (a statement, or a function's
// body), and for a function call its parameters' names and its arguments, each a JSON
// text ("s") or bytes ("ay") that reach the function as an ArrayBuffer. The reply has one
// outcome a script, in the same order: its kind and its text (the result's JSON text, or
// the exception's description).
inline constexpr const char* kEvaluate = "tanwick.evaluate";
inline constexpr const char* kEvaluateType = "a(ybsasav)";
enum class Script : unsigned char {
  Statement = 0,
  FunctionCall = 1,
};
inline constexpr const char* kEvaluated = "tanwick.evaluated";
inline constexpr const char* kEvaluatedType = "a(ys)";

enum class Outcome : unsigned char {
  Value = 0,
  Undefined = 1,
  Exception = 2,
  // A value JSON cannot carry (a function, a symbol).
  UnsupportedResult = 3,
  // The page had no document to evaluate in.
  NoDocument = 4,
};

}  // namespace twk::script_peer_wire
