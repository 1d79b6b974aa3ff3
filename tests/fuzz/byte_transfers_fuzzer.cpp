// Byte buffers a page sends in parts ahead of their command: whatever the messages,
// what unfinished transfers hold stays within its maximum, a command's references
// resolve to buffers of the length they name, and a part read straight from its text
// counts exactly as the same part read as JSON. The input is one message a line: a
// part, or a command's arguments (any other JSON array).
#include "host/byte_transfers.hpp"
#include "host/plugin_result.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>
#include <string>

namespace {

// What a command made of `arguments` is answered.
struct Resolved {
  std::optional<std::string> failure;
  Json arguments;
  bool operator==(const Resolved&) const = default;
};

Resolved resolve(TWKByteTransfers& transfers, Json arguments) {
  auto resolved = transfers.resolve(arguments);
  return {resolved ? std::nullopt : std::optional(resolved.error()), std::move(arguments)};
}

// A part as the page writes it: its data a plain Base64 text, with no escapes.
bool isAsThePageWritesIt(std::string_view line) { return line.find('\\') == std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twk::fuzz::silenceLog();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TWKByteTransfers fromText;  // parts read from their text wherever they can be
  TWKByteTransfers fromJson;  // every message read as JSON
  for (size_t at = 0; at <= input.size();) {
    const size_t end = std::min(input.find('\n', at), input.size());
    const std::string_view line = input.substr(at, end - at);
    at = end + 1;
    const std::string story(line);

    auto message = twk::decodeJson(line);
    const bool readAsText = fromText.appendText(line);
    if (readAsText)
      twk::fuzz::require(message && TWKByteTransfers::isPart(*message), "only a part is read from its text", story);
    if (message && TWKByteTransfers::isPart(*message)) {
      Json part = *message;
      TWKByteTransfers::decodePart(part);
      fromJson.append(part);
      if (!readAsText) fromText.append(std::move(part));
    } else if (message && message->is_array()) {
      const auto text = resolve(fromText, *message);
      const auto json = resolve(fromJson, *message);
      if (isAsThePageWritesIt(input))
        twk::fuzz::require(text == json, "a part read from its text counts as the same part read as JSON", story);
      if (!json.failure) {
        for (size_t i = 0; i < message->size(); ++i) {
          const Json& asked = (*message)[i];
          if (!twk::isTypedMessage(asked, "ArrayBufferTransfer")) continue;
          const Json& given = json.arguments[i];
          twk::fuzz::require(given.is_binary() && asked.at("byteLength") == given.get_binary().size(),
                             "a reference resolves to a buffer of the length it names", story);
        }
      }
    }
    for (const auto* transfers : {&fromText, &fromJson})
      twk::fuzz::require(transfers->heldBytes() <= TWKByteTransfers::kMaximumHeldBytes,
                         "unfinished transfers hold at most their maximum", story);
    if (isAsThePageWritesIt(input))
      twk::fuzz::require(fromText.heldBytes() == fromJson.heldBytes(), "both readings hold the same", story);
  }
  return 0;
}
