#pragma once
// JSON values and the bridge's JSON and queue helpers.
//
// Everything page-visible is a `Json`. Byte buffers travel inside it as its binary
// type. A JSON null and an absent value are different things: absent is an empty
// std::optional, never a null.
#include "platform/foundation/nesting_depth.hpp"
#include "platform/foundation/result.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

using Json = nlohmann::json;
using Bytes = Json::binary_t;

// Compact JSON text of an array. Logs "NSArray JSONString error: %@" and returns
// nothing when the value holds something JSON cannot carry (bytes, NaN, infinity).
std::optional<std::string> twk_JSONString(const Json& array);

// Pretty-printed JSON text of a dictionary. Logs "NSDictionary JSONString error: %@"
// on failure.
std::optional<std::string> twk_JSONStringPretty(const Json& dictionary);

// Every decoder below follows the rules of `twk::decodeJson`.

// The array or object a JSON text holds. Logs
// "NSString JSONObject error: %@, Malformed Data: %@" on failure.
std::optional<Json> twk_JSONObject(std::string_view text);

// The value of a JSON text, bare fragments ("text", 3, true) included. Logs
// "NSString JSONObject error: %@" on failure.
std::optional<Json> twk_JSONFragment(std::string_view text);

// Queue helpers on a JSON array.
std::optional<Json> twk_queueHead(const Json& queue);
std::optional<Json> twk_dequeue(Json& queue);
std::optional<Json> twk_pop(Json& queue);
void twk_enqueue(Json& queue, Json element);

namespace twk {
// Why a JSON text could not be read.
struct JsonDecodeError {
  std::string description;
};

// The value of a JSON text (UTF-8), bare fragments included, or why it has none. The one
// decoder of JSON from outside the program, with these rules:
// - a "\u" escape of a lone UTF-16 surrogate (half of a pair without its other half)
//   reads as U+FFFD, the replacement character, as the page's own text encoder would
//   turn it: a text that JavaScript can hold is never refused for it;
// - a number beyond the range of a double (1e999) is refused: it has no value that
//   could be written back as JSON;
// - containers nested deeper than `kMaximumNestingDepth` are refused;
// - a NUL character anywhere is refused (not taken for the end of the text).
// Nothing is logged here; each caller logs its own line.
Result<Json, JsonDecodeError> decodeJson(std::string_view text);

// Why a value cannot be written as JSON data, or nothing when it can.
std::optional<std::string> jsonEncodingProblem(const Json& value);

// A JSON text written beforehand, carried inside a value to where page text is written
// and put there as it stands. A `Json` object keeps its members sorted by name; an answer
// whose members must reach the page in the order they were written (the page lists them
// with Object.keys) travels this way. It is a byte buffer of a subtype of its own, never
// one of the page's byte buffers (those have none).
Json writtenJson(std::string_view text);
// The text such a value carries, or nothing for any other value.
std::optional<std::string_view> writtenJsonText(const Json& value);
}  // namespace twk
