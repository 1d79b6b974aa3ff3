#pragma once
// Byte buffers too long for one message of the page: they come ahead of their command,
// in parts, and the command names the assembled bytes.
//
//   a part, one message (or one entry of a batch) of its own:
//       [{"TWKType":"ArrayBufferPart","transfer":N,"byteLength":L}, "<Base64 of the part's bytes>"]
//   in the command, in place of the top-level argument:
//       {"TWKType":"ArrayBufferTransfer","transfer":N,"byteLength":L}
//
// N is the page's number for the buffer, L the buffer's whole length; the parts of a
// transfer come in order. Parts come in through the queue like commands, behind the
// sender check, so a frame that may not send commands cannot send or use them either.
//
// Texts too long for one message travel the same way, their parts as texts:
//       [{"TWKType":"TextPart","transfer":N,"length":L}, "<the part's text>"]
//       {"TWKType":"TextTransfer","transfer":N,"length":L}
// L counts the whole text as the page does, in UTF-16 units; no part ends inside a
// surrogate pair. Unfinished texts count against the same maximum as byte buffers.
#include "platform/foundation/json.hpp"
#include "platform/foundation/result.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class TWKByteTransfers {
 public:
  // What unfinished transfers may hold together, counted by the lengths they announce: a
  // page cannot make the program hold more than this for commands that never come.
  static constexpr std::size_t kMaximumHeldBytes = std::size_t{256} * 1024 * 1024;

  // Whether an entry of a page's message is a part rather than a command.
  static bool isPart(const Json& entry);
  // Turns the Base64 text of a part into its bytes, where messages are decoded (off the
  // main thread when they are long), so that it is decoded once. Anything else, and a
  // part whose text is not Base64, is left as it is.
  static void decodePart(Json& entry);

  // Adds the bytes of a part (an entry isPart accepts) to its transfer. A malformed part
  // is logged and spoils its transfer; a transfer that would pass the maximum is refused
  // with a log line and keeps nothing.
  void append(Json part);
  // The same for the text of a message that is one part, as the page writes it, read
  // without parsing its data as JSON: a part's Base64 goes straight into its transfer the
  // moment it arrives, so that the parts of a long buffer never wait together as texts.
  // False, with nothing done, when the text is not a part in the page's form.
  bool appendText(std::string_view text);

  // Puts the assembled bytes in place of each reference among the top-level arguments and
  // forgets those transfers. When a reference cannot be resolved, the reason, as the text
  // of the error answer to the command.
  twk::Result<void, std::string> resolve(Json& arguments);

  // Whether an entry of a page's message is a part of a text.
  static bool isTextPart(const Json& entry);
  // Adds the text of a part (an entry isTextPart accepts) to its transfer, as append does
  // for bytes.
  void appendTextPart(Json part);
  // The same for a part whose text came beside its header: `header` is the part without
  // its text, `text` the text. False, with nothing done, when `header` is not a text part.
  bool appendTextPart(const Json& header, std::string_view text);
  // Puts the assembled texts in place of each text reference among the top-level
  // arguments, as resolve does for bytes.
  twk::Result<void, std::string> resolveTexts(Json& arguments);

  // Drops every unfinished transfer: the page that sent them is gone.
  void clear();

  std::size_t heldBytes() const { return heldBytes_; }

 private:
  enum class State { Receiving, Refused, Malformed };
  struct Transfer {
    State state = State::Receiving;
    std::uint64_t byteLength = 0;
    Bytes bytes;
  };

  // Adds the bytes of the part `header` announces; no bytes when its data was not Base64.
  void add(const Json& header, const Bytes* bytes);

  struct TextTransfer {
    State state = State::Receiving;
    std::uint64_t length = 0;  // UTF-16 units, as announced
    std::uint64_t units = 0;   // received so far
    std::size_t counted = 0;   // what heldBytes_ holds for it: the larger of length and the UTF-8 bytes
    std::string text;
  };

  // Ends a text transfer that keeps nothing, and forgets what it held.
  void dropText(TextTransfer& transfer, State state);
  // Adds the text of the part `header` announces; no text when its data was not a text.
  void addText(const Json& header, std::optional<std::string_view> text);

  std::unordered_map<std::uint64_t, Transfer> transfers_;
  std::unordered_map<std::uint64_t, TextTransfer> texts_;
  std::size_t heldBytes_ = 0;
};
