/*
 * Stamps the version and variant bits into 16 bytes and writes them as hexadecimal text; random
 * UUIDs take their bytes from `std::random_device`.
 */
#include "platform/foundation/uuid.hpp"

#include <random>

namespace twk {

std::string uuidString(UUIDBytes bytes, int version) {
  // Only the high half of byte 6 changes: 0x66 with version 4 becomes 0x46.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | ((version & 0x0F) << 4));
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::string randomUUIDString() {
  std::random_device source;
  UUIDBytes bytes;
  // Four draws give four bytes each, lowest byte first.
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const unsigned value = source();
    for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
  }
  return uuidString(bytes, 4);
}

}  // namespace twk
