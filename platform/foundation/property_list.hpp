#pragma once
// XML property lists (Info.plist and friends) read into JSON values.
//
// dict -> object, array -> array, string -> string, integer -> integer, real -> number,
// true/false -> boolean, date -> its ISO 8601 text as written, data -> bytes (binary).
#include "platform/foundation/json.hpp"
#include "platform/foundation/result.hpp"

#include <string>

namespace twk {

// The property list's top value, or the reason the document is not a well-formed XML
// property list.
Result<Json, std::string> readPropertyList(const std::string& xml);
Result<Json, std::string> readPropertyListFile(const std::string& path);

}  // namespace twk
