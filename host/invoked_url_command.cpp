#include "host/invoked_url_command.hpp"

#include "host/plugin_result.hpp"
#include "platform/foundation/base64.hpp"

namespace {

std::optional<std::string> stringElement(const Json& entry, size_t index) {
  // The array test comes first: an object such as {"a":1} has size 1 and would pass the range
  // check for index 0.
  if (!entry.is_array() || index >= entry.size() || !entry[index].is_string()) return std::nullopt;
  return entry[index].get<std::string>();
}

}  // namespace

TWKInvokedUrlCommand TWKInvokedUrlCommand::commandFromJson(Json entry) {
  Json arguments = (entry.is_array() && entry.size() > 3) ? std::move(entry[3]) : Json::array();
  return TWKInvokedUrlCommand(std::move(arguments), stringElement(entry, 0), stringElement(entry, 1),
                              stringElement(entry, 2));
}

TWKInvokedUrlCommand::TWKInvokedUrlCommand(Json arguments, std::optional<std::string> callbackId,
                                           std::optional<std::string> className, std::optional<std::string> methodName)
    : callbackId_(std::move(callbackId)),
      className_(std::move(className)),
      methodName_(std::move(methodName)),
      // The page always sends an array; anything else (null, a lone value) reads as a
      // command without arguments, so every reader sees an array.
      arguments_([&] {
        Json array = arguments.is_array() ? std::move(arguments) : Json::array();
        // Decoding has to happen here, while the array is still mutable and unshared.
        massageArguments(array);
        return std::make_shared<const Json>(std::move(array));
      }()) {}

void TWKInvokedUrlCommand::massageArguments(Json& arguments) {
  for (auto& argument : arguments) {
    if (!twk::isArrayBufferMessage(argument)) continue;
    const Json& data = argument["data"];
    if (!data.is_string()) continue;
    if (auto bytes = twk::base64Decode(data.get_ref<const std::string&>())) {
      argument = Json::binary(std::move(*bytes));
    }
  }
}

bool twk::argumentIsOfClass(const Json& value, TWKArgumentClass argumentClass) {
  switch (argumentClass) {
    case TWKArgumentClass::String: return value.is_string();
    case TWKArgumentClass::Number: return value.is_number() || value.is_boolean();
    case TWKArgumentClass::Boolean: return value.is_boolean();
    case TWKArgumentClass::Array: return value.is_array();
    case TWKArgumentClass::Dictionary: return value.is_object();
    case TWKArgumentClass::Data: return value.is_binary();
  }
  return false;
}

std::optional<Json> TWKInvokedUrlCommand::argumentAtIndex(size_t index) const {
  return argumentAtIndex(index, std::nullopt);
}

std::optional<Json> TWKInvokedUrlCommand::argumentAtIndex(size_t index, std::optional<Json> defaultValue) const {
  if (index >= arguments_->size()) return defaultValue;
  const Json& value = (*arguments_)[index];
  if (value.is_null()) return defaultValue;
  // This copies the value; arguments() and sharedArguments() reach a large byte buffer without a
  // copy.
  return value;
}

std::optional<Json> TWKInvokedUrlCommand::argumentAtIndex(size_t index, std::optional<Json> defaultValue,
                                                          TWKArgumentClass argumentClass) const {
  auto value = argumentAtIndex(index, defaultValue);
  if (value && !twk::argumentIsOfClass(*value, argumentClass)) return defaultValue;
  return value;
}
