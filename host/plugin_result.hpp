#pragma once
// One answer of a plug-in to the page: a status, an optional JSON message and whether
// the page keeps the callback for further answers.
#include "host/command_status.hpp"
#include "platform/foundation/json.hpp"

#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TWKPluginResult {
 public:
  using Ptr = std::shared_ptr<TWKPluginResult>;

  // init: status 0, no message.
  TWKPluginResult() = default;
  // initWithStatus:message:
  TWKPluginResult(unsigned status, std::optional<Json> message);

  static Ptr resultWithStatus(unsigned status);
  // A text given as a temporary or moved is not copied: answers can be megabytes long.
  static Ptr resultWithStatusMessageAsString(unsigned status, std::string message);
  static Ptr resultWithStatusMessageAsArray(unsigned status, const Json& array);
  static Ptr resultWithStatusMessageAsInt(unsigned status, std::int32_t message);
  static Ptr resultWithStatusMessageAsNSInteger(unsigned status, std::int64_t message);
  static Ptr resultWithStatusMessageAsNSUInteger(unsigned status, std::uint64_t message);
  static Ptr resultWithStatusMessageAsDouble(unsigned status, double message);
  static Ptr resultWithStatusMessageAsBool(unsigned status, bool message);
  static Ptr resultWithStatusMessageAsDictionary(unsigned status, const Json& dictionary);
  // A dictionary whose members reach the page in the order given (message() has them by name).
  static Ptr resultWithStatusMessageAsOrderedDictionary(unsigned status, const nlohmann::ordered_json& dictionary);
  static Ptr resultWithStatusMessageAsArrayBuffer(unsigned status, Bytes bytes);
  // Each top-level part that is a byte buffer becomes a byte-buffer dictionary.
  static Ptr resultWithStatusMessageAsMultipart(unsigned status, const Json& parts);
  static Ptr resultWithStatusMessageToErrorObject(unsigned status, std::int32_t code);

  unsigned status() const { return status_; }
  // A byte-buffer message reads as its dictionary form, {"TWKType":"ArrayBuffer","data":"<Base64>"}.
  const std::optional<Json>& message() const;
  // The bytes of a byte-buffer message, which reach the page as they are; null for any
  // other message.
  const Bytes* arrayBuffer() const { return arrayBuffer_ ? &*arrayBuffer_ : nullptr; }
  // The JSON text of an ordered dictionary message, as it reaches the page; null for any
  // other message.
  const std::string* orderedMessageText() const { return orderedMessageText_ ? &*orderedMessageText_ : nullptr; }
  bool keepCallback() const { return keepCallback_; }
  void setKeepCallbackAsBool(bool keep) { keepCallback_ = keep; }
  void setKeepCallback(bool keep) { keepCallback_ = keep; }
  const std::any& associatedObject() const { return associatedObject_; }
  void setAssociatedObject(std::any object) { associatedObject_ = std::move(object); }

  // The message as JSON text, possibly a bare fragment ("null", "true", "\"a\"");
  // nothing when the message holds a value JSON cannot carry.
  std::optional<std::string> argumentsAsJSON() const;
  // Whether JSON can carry the message (bytes always go); logs why not.
  bool messageIsEncodable() const;

  // The status texts, in status order.
  static const std::vector<std::string>& statusMessages();
  static void setVerbose(bool verbose);
  static bool isVerbose();

 private:
  // The one body every factory above is built on.
  static Ptr make(unsigned status, std::optional<Json> message);

  unsigned status_ = TWKCommandStatusNoResult;
  // For a byte-buffer message, made from arrayBuffer_ when first asked for.
  mutable std::optional<Json> message_;
  mutable std::once_flag messageMade_;
  std::optional<Bytes> arrayBuffer_;
  std::optional<std::string> orderedMessageText_;
  bool keepCallback_ = false;
  std::any associatedObject_;
};

namespace twk {

// The typed message forms: dictionaries whose "TWKType" names their kind.
bool isTypedMessage(const Json& value, std::string_view type);

Json arrayBufferMessage(const Bytes& bytes);
bool isArrayBufferMessage(const Json& value);

}  // namespace twk
