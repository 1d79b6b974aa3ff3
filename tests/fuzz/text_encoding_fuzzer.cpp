// The UTF-8 checks of the file service: text it calls valid is what a strict encoder
// writes (the JSON writer's own check is the reference), the repaired text is always
// valid and leaves valid text as it is, and bytes written as characters are valid text
// that reads back as those bytes.
#include "platform/foundation/json.hpp"
#include "plugins/file/text_encoding.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace {

bool jsonWriterAccepts(std::string_view text) {
  try {
    (void)Json(std::string(text)).dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

// Each character of U+0000 to U+00FF as its byte; absent for any other text.
std::optional<std::string> bytesOfCharacters(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      bytes += static_cast<char>(lead);
    } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < text.size()) {
      bytes += static_cast<char>(((lead & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool valid = twk::isValidUTF8(text);
  twk::fuzz::require(valid == jsonWriterAccepts(text), "valid UTF-8 is what a strict writer accepts", text);

  const std::string repaired = twk::utf8ReplacingInvalid(text);
  twk::fuzz::require(twk::isValidUTF8(repaired), "repaired text is valid", text);
  if (valid) twk::fuzz::require(repaired == text, "valid text is left as it is", text);
  twk::fuzz::require(twk::utf8ReplacingInvalid(repaired) == repaired, "repairing twice changes nothing", text);

  std::string characters = "kept:";
  twk::appendBytesAsCharacters(characters, std::span(data, size));
  twk::fuzz::require(characters.starts_with("kept:"), "appending keeps the text before", text);
  twk::fuzz::require(twk::isValidUTF8(characters), "bytes as characters are valid text", text);
  twk::fuzz::require(bytesOfCharacters(std::string_view(characters).substr(5)) == std::string(text),
                     "bytes as characters read back as the bytes", text);
  return 0;
}
