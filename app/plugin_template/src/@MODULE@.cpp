#include "src/@MODULE@.hpp"

const TWKActionTable& @NAME@::actions() const {
  static const auto table = TWKActionTable::of<@NAME@>(
      {{"greet", &@NAME@::greet}, {"listen", &@NAME@::listen}, {"ring", &@NAME@::ring}});
  return table;
}

void @NAME@::greet(const TWKInvokedUrlCommand& command) {
  auto name = command.argumentAtIndex(0, std::nullopt, TWKArgumentClass::String);
  if (!name) {
    commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusError, "greet needs a name"),
        command.callbackId());
    return;
  }
  commandDelegate()->sendPluginResult(
      TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, "Hello, " + name->get<std::string>()),
      command.callbackId());
}

void @NAME@::listen(const TWKInvokedUrlCommand& command) {
  listener_ = command.callbackId();
  auto result = TWKPluginResult::resultWithStatus(TWKCommandStatusNoResult);
  result->setKeepCallbackAsBool(true);
  commandDelegate()->sendPluginResult(result, listener_);
}

void @NAME@::ring(const TWKInvokedUrlCommand& command) {
  const Json text = command.argumentAtIndex(0, Json(""), TWKArgumentClass::String).value_or(Json(""));
  if (listener_) {
    auto event = TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK,
                                                                      Json{{"type", "ring"}, {"text", text}});
    event->setKeepCallbackAsBool(true);
    commandDelegate()->sendPluginResult(event, listener_);
  }
  commandDelegate()->sendPluginResult(TWKPluginResult::resultWithStatus(TWKCommandStatusOK), command.callbackId());
}
