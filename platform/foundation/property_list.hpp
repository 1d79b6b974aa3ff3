#pragma once
// XML property lists (Info.plist and friends) read into JSON values.
//
// dict -> object, array -> array, string -> string, integer -> integer, real -> number,
// true/false -> boolean, date -> its ISO 8601 text as written, data -> bytes (binary).
#include "platform/foundation/json.hpp"

#include <optional>
#include <string>

namespace twk {

// The property list's top value, or nothing (with the reason in `error`) when the
// document is not a well-formed XML property list.
std::optional<Json> readPropertyList(const std::string& xml, std::string* error = nullptr);
std::optional<Json> readPropertyListFile(const std::string& path, std::string* error = nullptr);

}  // namespace twk
