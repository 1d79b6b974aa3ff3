#pragma once
// What the program's web views and their pages' native peer (script_peer.hpp, in the web
// process) say to each other: the names of their user messages and the GVariant types of
// their parameters. Both sides include this header; neither reads the other's code.
#include <glib.h>

#include <cstddef>
#include <string_view>

namespace twk::script_peer_wire {

// The page-world global that holds a new document's peer until the page script takes it.
inline constexpr const char* kPeerGlobal = "__tanwickScriptPeer";

// A frame as WebKit knows it: whether it is the main frame, its URL ("" when it has
// none yet), its origin and the origins of the frames around it, its parent's first.
inline constexpr const char* kFrameType = "(bssas)";

// Peer -> view. A message the page posted: the number of the last request of the view the
// peer had finished when the page posted it (0 for none; see kEvaluate), handler name,
// frame, body as JSON text.
inline constexpr const char* kScriptMessage = "tanwick.script-message";
inline constexpr const char* kScriptMessageType = "(ts(bssas)s)";
// Peer -> view. A message the page posted with a text to end its body: as kScriptMessage,
// the JSON text holding the body's elements before the text, then the text's encoding
// (TextEncoding) and its bytes.
inline constexpr const char* kScriptMessageWithText = "tanwick.script-message-with-text";
inline constexpr const char* kScriptMessageWithTextType = "(ts(bssas)syay)";
enum class TextEncoding : unsigned char {
  Utf8 = 0,
  // A text whose characters are all below U+0100, one byte each: the engine copies those
  // out of a string many times faster than it writes UTF-8.
  Latin1 = 1,
};
// Peer -> view. A frame's document started with the bridge in it: the frame.
inline constexpr const char* kFrameStarted = "tanwick.frame-started";
// Peer -> view. A message left in the page for its length: name, frame, length.
inline constexpr const char* kRefusedMessage = "tanwick.refused-message";
inline constexpr const char* kRefusedMessageType = "(s(bssas)t)";

// View -> peer. A request: its number (the view counts them from 1), then scripts to run,
// in order, each in the main frame's page world on its own, written one after the other as
// bytes (script_peer_request.hpp): its kind (Script), whether its result is wanted, its
// text (a statement, or a function's body), and for a function call its parameters' names
// and its arguments as the JSON text of an array, one element a parameter; then the
// arguments that are bytes, each with the place of its script in the request and its
// place in that array (where the text has null): they reach the function as ArrayBuffers;
// last the places (of the script, of the argument) of the long texts among the arguments,
// which came ahead of the request (kEvaluationText), in the same order: they reach the
// function as strings, neither escaped for the JSON text nor read from it. It asks for no
// reply.
inline constexpr const char* kEvaluate = "tanwick.evaluate";
inline constexpr const char* kEvaluateType = "(taya(uuay)a(uu))";
inline constexpr const char* kBytesArgumentType = "(uuay)";
inline constexpr const char* kLongTextPlaceType = "(uu)";
// View -> peer. The UTF-8 of a long text argument of the next request, the message's
// parameters themselves ("ay"): a value made of bytes as they are is sent without being
// copied into a message of many values first. The texts of a request come before it, in
// the order of its scripts and, within a script, of their places.
inline constexpr const char* kEvaluationText = "tanwick.evaluation-text";
enum class Script : unsigned char {
  Statement = 0,
  FunctionCall = 1,
};
// Peer -> view. Request N finished, and so did every request before it: N, then the
// outcomes worth telling of the scripts of N whose result was wanted (the place of the
// script in the request, the outcome's kind and its text: the result's JSON text, or the
// exception's description). A wanted result not told of is Undefined. The peer sends this
// as soon as a request has outcomes to tell; of one that has none the view hears with the
// page's next message, or kQuietAcknowledgementMilliseconds after the request at most:
// most requests are answers whose result nobody needs, and an acknowledgement of each on
// its own would cost as much as the answer.
inline constexpr const char* kEvaluated = "tanwick.evaluated";
inline constexpr const char* kEvaluatedType = "(ta(uys))";
inline constexpr const char* kToldOutcomesType = "a(uys)";
inline constexpr const char* kToldOutcomeType = "(uys)";
inline constexpr unsigned kQuietAcknowledgementMilliseconds = 10;

enum class Outcome : unsigned char {
  Value = 0,
  Undefined = 1,
  Exception = 2,
  // A value JSON cannot carry (a function, a symbol).
  UnsupportedResult = 3,
  // The page had no document to evaluate in.
  NoDocument = 4,
};

// GLib describes a value's type with structures it makes for the first value of the type
// and frees with the last one; without a value of the type held somewhere, every message
// of a round trip makes and frees them again, in both processes. A value of each of the
// wire's types, held for the life of the process, keeps them.
inline void holdWireTypes() {
  static GVariant* const held[] = {
      g_variant_ref_sink(
          g_variant_new_from_data(G_VARIANT_TYPE(kScriptMessageType), nullptr, 0, FALSE, nullptr, nullptr)),
      g_variant_ref_sink(g_variant_new_from_data(G_VARIANT_TYPE(kEvaluateType), nullptr, 0, FALSE, nullptr, nullptr)),
      g_variant_ref_sink(g_variant_new_from_data(G_VARIANT_TYPE(kEvaluatedType), nullptr, 0, FALSE, nullptr, nullptr)),
  };
  static_cast<void>(held);
}

// Program -> every web process, as the extension's initialisation data: the application's
// URL scheme ("" in file mode) and its web folder.
inline constexpr const char* kInitialisationDataType = "(ss)";

// Whether a GVariant format string reads or writes values of `type`: without the marks
// that say only how a value is handed over ('&' lends a string, '@' passes a GVariant,
// '^' converts an array), the format string is the type string.
constexpr bool formatIsOfType(std::string_view format, std::string_view type) {
  std::size_t at = 0;
  for (const char c : format) {
    if (c == '&' || c == '@' || c == '^') continue;
    if (at == type.size() || type[at] != c) return false;
    ++at;
  }
  return at == type.size();
}

// `format`, where it is compiled checked against the one type its values have on the wire,
// so that neither side's reading or writing can drift from the other's.
consteval const char* formatOf(std::string_view type, const char* format) {
  if (!formatIsOfType(format, type)) throw "the format string does not match its wire type";
  return format;
}

}  // namespace twk::script_peer_wire
