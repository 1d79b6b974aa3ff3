#pragma once
// The scripts of a request of the view to the page's peer (script_peer_wire::kEvaluate),
// written one after the other into one run of bytes. GLib takes microseconds to make, send
// and read a value of nested types, once for every answer of a round trip; a run of bytes
// costs it next to nothing. Each script is:
//   its kind (one byte, script_peer_wire::Script), whether its result is wanted (one byte,
//   0 or 1), then three texts, each its length in bytes (8 bytes, this machine's order)
//   followed by its bytes: the script's text (a statement, or a function's body), its
//   parameters' names joined by "," (none for a statement), and its arguments as the JSON
//   text of an array (empty for a statement), followed by a NUL.
// Both sides include this header; the view writes, the peer reads.
#include "platform/web_extension/script_peer_wire.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace twk::script_peer_wire {

// One script of a request, as the peer reads it: views into the request's bytes. The
// arguments' text is followed by a NUL.
struct RequestScript {
  Script kind = Script::Statement;
  bool wantsResult = false;
  std::string_view text;
  std::string_view parameters;
  std::string_view arguments;
};

namespace request_detail {

inline void appendLength(std::string& request, std::uint64_t length) {
  char bytes[sizeof length];
  std::memcpy(bytes, &length, sizeof length);
  request.append(bytes, sizeof bytes);
}

inline bool readText(std::string_view request, std::size_t& offset, std::string_view& text) {
  std::uint64_t length = 0;
  if (request.size() - offset < sizeof length) return false;
  std::memcpy(&length, request.data() + offset, sizeof length);
  offset += sizeof length;
  if (length > request.size() - offset) return false;
  text = request.substr(offset, length);
  offset += length;
  return true;
}

}  // namespace request_detail

// Starts a script in the request: its kind, whether its result is wanted, its text and its
// parameters. The caller then appends the arguments' JSON text to `request` and ends the
// script with endScript, handing it what this returned.
inline std::size_t beginScript(std::string& request, Script kind, bool wantsResult, std::string_view text,
                               std::string_view parameters) {
  request += static_cast<char>(kind);
  request += static_cast<char>(wantsResult ? 1 : 0);
  request_detail::appendLength(request, text.size());
  request.append(text);
  request_detail::appendLength(request, parameters.size());
  request.append(parameters);
  const std::size_t argumentsLengthAt = request.size();
  request_detail::appendLength(request, 0);
  return argumentsLengthAt;
}

inline void endScript(std::string& request, std::size_t argumentsLengthAt) {
  const std::uint64_t length = request.size() - argumentsLengthAt - sizeof(std::uint64_t);
  std::memcpy(request.data() + argumentsLengthAt, &length, sizeof length);
  request += '\0';
}

// Reads the script at `offset` and moves `offset` past it. False at the end of the request,
// and for bytes that are no script: the rest of the request is not read then.
inline bool readScript(std::string_view request, std::size_t& offset, RequestScript& script) {
  if (request.size() - offset < 2) return false;
  const auto kind = static_cast<unsigned char>(request[offset]);
  const auto wanted = static_cast<unsigned char>(request[offset + 1]);
  if (kind > static_cast<unsigned char>(Script::FunctionCall) || wanted > 1) return false;
  std::size_t next = offset + 2;
  if (!request_detail::readText(request, next, script.text) ||
      !request_detail::readText(request, next, script.parameters) ||
      !request_detail::readText(request, next, script.arguments) || next == request.size() || request[next] != '\0') {
    return false;
  }
  script.kind = static_cast<Script>(kind);
  script.wantsResult = wanted == 1;
  offset = next + 1;
  return true;
}

}  // namespace twk::script_peer_wire
