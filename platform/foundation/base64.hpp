#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#include "platform/foundation/json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace twk {

std::string base64Encode(const Bytes& bytes);
std::string base64Encode(std::string_view bytes);
// Strict: any character outside the alphabet, a wrong length or misplaced padding
// rejects the whole text.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace twk
