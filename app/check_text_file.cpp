#include "app/check_text_file.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// The offset of the first byte that is not part of UTF-8 text (a NUL counts), or npos.
size_t firstNonTextByte(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    if (byte == 0 || length == 0 || i + length > text.size()) return i;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return i;
    i += length;
  }
  return std::string::npos;
}

}  // namespace

ConfigurationText readConfigurationText(const fs::path& path, size_t largestSize) {
  ConfigurationText result;
  const std::string name = path.filename().string();
  std::error_code error;
  const auto status = fs::status(path, error);
  if (!fs::exists(status)) return result;
  result.state = ConfigurationText::State::Refused;
  if (!fs::is_regular_file(status)) {
    result.reason = name + " is not a file";
    return result;
  }
  const auto size = fs::file_size(path, error);
  if (!error && size > largestSize) {
    result.reason = name + " is " + std::to_string(size) + " bytes, far more than a configuration holds; it is not " +
                    "read (at most " + std::to_string(largestSize) + " bytes)";
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.reason = name + " cannot be read: " + std::strerror(errno);
    return result;
  }
  result.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (const size_t at = firstNonTextByte(result.text); at != std::string::npos) {
    result.line = static_cast<size_t>(std::count(result.text.begin(), result.text.begin() + at, '\n')) + 1;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(result.text[at]));
    result.reason = name + " is not a text file: the byte " + byte + " is not UTF-8 text";
    result.text.clear();
    return result;
  }
  result.state = ConfigurationText::State::Read;
  return result;
}
