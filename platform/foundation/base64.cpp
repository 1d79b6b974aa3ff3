/*
 * Converts between bytes and Base64 text, three bytes to four characters at a time, by way of a
 * 24-bit number split into 6-bit or 8-bit pieces. Both encoders share one template, so byte
 * vectors and character views give the same text. The decoder looks characters up in a reverse
 * table built at compile time and gives up at the first one that does not fit.
 */
#include "platform/foundation/base64.hpp"

#include <array>

namespace twk {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What a character of the text stands for; kNotInAlphabet for characters Base64 does not use.
constexpr uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<uint8_t, 256> decodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kNotInAlphabet;
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

template <typename Byte>
std::string encode(const Byte* data, size_t size) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    // Going through uint8_t keeps a negative char from spreading its sign into the higher bits.
    // "foo" is 0x666F6F, which splits into 25, 38, 61, 47: "Zm9v".
    const unsigned n =
        (unsigned(uint8_t(data[i])) << 16) | (unsigned(uint8_t(data[i + 1])) << 8) | uint8_t(data[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const size_t rest = size - i;
  if (rest == 1) {
    // "f" becomes 0x660000, whose top two pieces are 25 and 32: "Zg", then the padding.
    const unsigned n = unsigned(uint8_t(data[i])) << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const unsigned n = (unsigned(uint8_t(data[i])) << 16) | (unsigned(uint8_t(data[i + 1])) << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

}  // namespace

std::string base64Encode(const Bytes& bytes) { return encode(bytes.data(), bytes.size()); }

std::string base64Encode(std::string_view bytes) { return encode(bytes.data(), bytes.size()); }

std::optional<Bytes> base64Decode(std::string_view text) {
  static constexpr auto table = decodeTable();
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  // A text that is not empty has at least four characters here, so the one before the last exists.
  if (!text.empty() && text.back() == '=') padding = (text[text.size() - 2] == '=') ? 2 : 1;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    unsigned v[4];
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Elsewhere "=" falls through to the table, which does not hold it, so "Zm=v" and "Zm9v===="
      // are rejected.
      if (c == '=' && last && k >= 4 - static_cast<int>(padding)) {
        v[k] = 0;
        continue;
      }
      v[k] = table[static_cast<unsigned char>(c)];
      if (v[k] == kNotInAlphabet) return std::nullopt;
    }
    const unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    // The bits beside the last byte must be zero, or several texts would decode alike.
    if (last && padding == 2 && (n & 0xFFFF) != 0) return std::nullopt;
    // "Zm9=" gives 0x666F40 and is rejected for its 0x40; "Zm8=" gives 0x666F00 and passes.
    if (last && padding == 1 && (n & 0xFF) != 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (!(last && padding == 2)) out.push_back(static_cast<uint8_t>(n >> 8));
    if (!(last && padding >= 1)) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

}  // namespace twk
