#pragma once
// One call from the page: under which callback identifier, which service, which
// action, with which arguments.
#include "platform/foundation/json.hpp"

#include <memory>
#include <optional>
#include <string>

// The kinds of value an argument reader can insist on. Numbers include booleans,
// as the page's numbers and booleans share one platform type.
enum class TWKArgumentClass { String, Number, Boolean, Array, Dictionary, Data };

class TWKInvokedUrlCommand {
 public:
  // commandFromJson: / initFromJson: — an entry [callbackId or null, service, action,
  // arguments]. Missing elements read as absent; arguments that are not an array read
  // as none. Pass an rvalue to move large arguments instead of copying them.
  static TWKInvokedUrlCommand commandFromJson(Json entry);

  // initWithArguments:callbackId:className:methodName:; runs massageArguments. Arguments
  // that are not an array are taken as none.
  TWKInvokedUrlCommand(Json arguments, std::optional<std::string> callbackId, std::optional<std::string> className,
                       std::optional<std::string> methodName);

  const std::optional<std::string>& callbackId() const { return callbackId_; }
  const std::optional<std::string>& className() const { return className_; }
  const std::optional<std::string>& methodName() const { return methodName_; }
  const Json& arguments() const { return *arguments_; }
  // The same arguments, for work that outlives the action (a write on a background
  // thread): sharing them costs no copy of a large byte buffer.
  std::shared_ptr<const Json> sharedArguments() const { return arguments_; }

  // The argument at `index`; a JSON null, a missing index or (with a class) a value of
  // another kind reads as the default.
  std::optional<Json> argumentAtIndex(size_t index) const;
  std::optional<Json> argumentAtIndex(size_t index, std::optional<Json> defaultValue) const;
  std::optional<Json> argumentAtIndex(size_t index, std::optional<Json> defaultValue,
                                      TWKArgumentClass argumentClass) const;

 private:
  // Top-level byte-buffer dictionaries become bytes.
  static void massageArguments(Json& arguments);

  std::optional<std::string> callbackId_;
  std::optional<std::string> className_;
  std::optional<std::string> methodName_;
  // Never changed once made, so copies of a command share them.
  std::shared_ptr<const Json> arguments_;
};

namespace twk {

bool argumentIsOfClass(const Json& value, TWKArgumentClass argumentClass);

}  // namespace twk
