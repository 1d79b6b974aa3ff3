#pragma once
// How a stored value reads as a boolean, an integer, a double or a text, the way the
// platform's user defaults read them: numbers and numeric texts convert both ways,
// and the texts "YES" and "true" (any letter case) read as true.
#include "platform/foundation/json.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace twk {

// Numbers: not zero. Texts: "YES" or "true" (any case) is true, "NO" or "false" is
// false, any other text by its integer value ("1" true, "0" false). Else false.
bool boolValue(const Json& value);
// Numbers: truncated toward zero and clamped to the 64-bit range. Texts: an optional
// sign and the leading digits after any blanks ("12abc" is 12, "3.7" is 3); no
// digits give 0. Booleans: 1 or 0. Else 0.
std::int64_t integerValue(const Json& value);
// Numbers: their value. Texts: the leading decimal number after any blanks, in any
// locale ("2.5e3" is 2500); a text that is not a finite number reads as 0. Booleans:
// 1 or 0. Else 0.
double doubleValue(const Json& value);
// Texts: themselves. Numbers: their shortest exact text ("5", "0.1", "-3"); booleans
// "1" or "0". Anything else (containers, bytes, null) has no text.
std::optional<std::string> stringValue(const Json& value);

}  // namespace twk
