#include "host/plugin_result.hpp"

#include "platform/foundation/base64.hpp"
#include "platform/foundation/log.hpp"

#include <atomic>

namespace {
// One switch for the whole process, atomic so that threads can set and read it without a lock.
std::atomic<bool> verbose{false};
}  // namespace

Json twk::arrayBufferMessage(const Bytes& bytes) {
  return Json::object({{"TWKType", "ArrayBuffer"}, {"data", twk::base64Encode(bytes)}});
}

bool twk::isTypedMessage(const Json& value, std::string_view type) {
  if (!value.is_object()) return false;
  auto found = value.find("TWKType");
  return found != value.end() && found->is_string() && found->get_ref<const std::string&>() == type;
}

bool twk::isArrayBufferMessage(const Json& value) {
  return twk::isTypedMessage(value, "ArrayBuffer") && value.contains("data");
}

TWKPluginResult::TWKPluginResult(unsigned status, std::optional<Json> message)
    : status_(status), message_(std::move(message)) {}

TWKPluginResult::Ptr TWKPluginResult::make(unsigned status, std::optional<Json> message) {
  return std::make_shared<TWKPluginResult>(status, std::move(message));
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatus(unsigned status) { return make(status, std::nullopt); }

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsString(unsigned status, std::string message) {
  return make(status, Json(std::move(message)));
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsArray(unsigned status, const Json& array) {
  return make(status, array);
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsInt(unsigned status, std::int32_t message) {
  return make(status, Json(message));
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsNSInteger(unsigned status, std::int64_t message) {
  return make(status, Json(message));
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsNSUInteger(unsigned status, std::uint64_t message) {
  return make(status, Json(message));
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsDouble(unsigned status, double message) {
  return make(status, Json(message));
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsBool(unsigned status, bool message) {
  return make(status, Json(message));
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsDictionary(unsigned status, const Json& dictionary) {
  return make(status, dictionary);
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsOrderedDictionary(
    unsigned status, const nlohmann::ordered_json& dictionary) {
  auto result = make(status, Json(dictionary));
  if (result->messageIsEncodable())
    result->orderedMessageText_ = dictionary.dump(-1, ' ', false, Json::error_handler_t::replace);
  return result;
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsArrayBuffer(unsigned status, Bytes bytes) {
  auto result = make(status, std::nullopt);
  result->arrayBuffer_ = std::move(bytes);
  return result;
}

const std::optional<Json>& TWKPluginResult::message() const {
  // Base64 only for a reader of the dictionary: the page gets the bytes themselves.
  std::call_once(messageMade_, [this] {
    if (arrayBuffer_) message_ = twk::arrayBufferMessage(*arrayBuffer_);
  });
  return message_;
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageAsMultipart(unsigned status, const Json& parts) {
  Json messages = Json::array();
  for (const auto& part : parts) {
    messages.push_back(part.is_binary() ? twk::arrayBufferMessage(part.get_binary()) : part);
  }
  return make(status, Json::object({{"TWKType", "MultiPart"}, {"messages", std::move(messages)}}));
}

TWKPluginResult::Ptr TWKPluginResult::resultWithStatusMessageToErrorObject(unsigned status, std::int32_t code) {
  return make(status, Json::object({{"code", code}}));
}

std::optional<std::string> TWKPluginResult::argumentsAsJSON() const {
  // The text of [message] without its brackets, and the array encoder's failure line;
  // written directly, as copying the message into an array costs more than the
  // whole rest of an answer.
  if (!messageIsEncodable()) return std::nullopt;
  static const Json null;
  // Writes compact text, leaves non-ASCII characters unescaped, and puts a replacement character
  // for invalid UTF-8 where the default handler would throw. Both branches are const Json objects,
  // so choosing between them copies nothing.
  return (message() ? *message() : null).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Reads message_ directly and not through message(), so the check alone never causes a Base64
// encoding.
bool TWKPluginResult::messageIsEncodable() const {
  // A byte-buffer message always has its dictionary form; no other message changes.
  if (arrayBuffer_ || !message_) return true;
  if (auto problem = twk::jsonEncodingProblem(*message_)) {
    twk::log("NSArray JSONString error: %@", *problem);
    return false;
  }
  return true;
}

// Callers index this list with the status code, so a text's position is its meaning: index 0 is
// "No result" and index 9 is "Error". A new code needs its text at the matching place.
const std::vector<std::string>& TWKPluginResult::statusMessages() {
  static const std::vector<std::string> messages = {
      "No result",     "OK",       "Class not found", "Illegal access", "Instantiation error",
      "Malformed url", "IO error", "Invalid action",  "JSON error",     "Error",
  };
  return messages;
}

void TWKPluginResult::setVerbose(bool value) { verbose = value; }

bool TWKPluginResult::isVerbose() { return verbose; }
