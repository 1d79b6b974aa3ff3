#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#include "platform/foundation/json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace twk {

std::string base64Encode(const Bytes& bytes);
std::string base64Encode(std::string_view bytes);
// Strict: any character outside the alphabet, a wrong length, misplaced padding or
// padding bits that are not zero reject the whole text, so each byte sequence has one
// text only.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace twk
