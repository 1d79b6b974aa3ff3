#pragma once
// The application's own URL scheme, as its info dictionary declares it.
#include "platform/foundation/json.hpp"

#include <optional>
#include <string>

// The first scheme of the first entry of "CFBundleURLTypes"; absent when any step finds nothing.
std::optional<std::string> appURLScheme(const Json& infoDictionary);
