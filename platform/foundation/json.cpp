#include "platform/foundation/json.hpp"

#include "platform/foundation/log.hpp"

#include <cmath>

namespace twk {

std::optional<std::string> jsonEncodingProblem(const Json& value) {
  switch (value.type()) {
    case Json::value_t::binary:
      return std::string("Invalid type in JSON write (bytes)");
    case Json::value_t::number_float:
      if (!std::isfinite(value.get<double>())) return std::string("Invalid number value (NaN or infinity) in JSON write");
      return std::nullopt;
    case Json::value_t::discarded:
      return std::string("Invalid value in JSON write");
    case Json::value_t::array:
    case Json::value_t::object:
      for (const auto& element : value) {
        if (auto problem = jsonEncodingProblem(element)) return problem;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace twk

namespace {

std::optional<std::string> encode(const Json& value, int indent, const char* errorFormat) {
  if (auto problem = twk::jsonEncodingProblem(value)) {
    twk::log(errorFormat, *problem);
    return std::nullopt;
  }
  try {
    // Invalid UTF-8 in a string is written with replacement characters rather than failing.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
  } catch (const Json::exception& e) {
    twk::log(errorFormat, e.what());
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> twk_JSONString(const Json& array) {
  return encode(array, -1, "NSArray JSONString error: %@");
}

std::optional<std::string> twk_JSONStringPretty(const Json& dictionary) {
  return encode(dictionary, 2, "NSDictionary JSONString error: %@");
}

std::optional<Json> twk_JSONObject(std::string_view text) {
  try {
    Json value = Json::parse(text);
    if (value.is_array() || value.is_object()) return value;
    twk::log("NSString JSONObject error: %@, Malformed Data: %@",
             "JSON text did not start with array or object", text);
  } catch (const Json::exception& e) {
    twk::log("NSString JSONObject error: %@, Malformed Data: %@", e.what(), text);
  }
  return std::nullopt;
}

std::optional<Json> twk_JSONFragment(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    twk::log("NSString JSONObject error: %@", e.what());
  }
  return std::nullopt;
}

std::optional<Json> twk_queueHead(const Json& queue) {
  if (!queue.is_array() || queue.empty()) return std::nullopt;
  return queue.front();
}

std::optional<Json> twk_dequeue(Json& queue) {
  if (!queue.is_array() || queue.empty()) return std::nullopt;
  Json head = std::move(queue.front());
  queue.erase(queue.begin());
  return head;
}

std::optional<Json> twk_pop(Json& queue) { return twk_dequeue(queue); }

void twk_enqueue(Json& queue, Json element) {
  if (!queue.is_array()) queue = Json::array();
  queue.push_back(std::move(element));
}
