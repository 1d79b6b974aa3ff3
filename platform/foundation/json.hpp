#pragma once
// JSON values and the bridge's JSON and queue helpers.
//
// Everything page-visible is a `Json`. Byte buffers travel inside it as its binary
// type. A JSON null and an absent value are different things: absent is an empty
// std::optional, never a null.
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
// Why a value cannot be written as JSON data, or nothing when it can.
std::optional<std::string> jsonEncodingProblem(const Json& value);
}  // namespace twk
