#pragma once
// Reading the page's arguments the way the file actions take them.
#include "host/invoked_url_command.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace twk {

// Numbers (cut toward zero and held to the 64-bit range), booleans, and texts that
// begin with an optionally signed number ("12abc" is 12); anything else, a null or a
// missing argument reads as 0.
std::int64_t integerArgument(const TWKInvokedUrlCommand& command, size_t index);
// The argument when it is a string; none for a null, a missing one or another kind.
std::optional<std::string> stringArgument(const TWKInvokedUrlCommand& command, size_t index);

}  // namespace twk
