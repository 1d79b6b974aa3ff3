#pragma once
// UUIDs in their text form: 8-4-4-4-12 upper-case hexadecimal digits, as the platform
// writes them ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
#include <array>
#include <cstdint>
#include <string>

namespace twk {

using UUIDBytes = std::array<std::uint8_t, 16>;

// The text form of 16 bytes, with the version number `version` and the standard
// variant written into them.
std::string uuidString(UUIDBytes bytes, int version);

// A new random UUID (version 4).
std::string randomUUIDString();

}  // namespace twk
