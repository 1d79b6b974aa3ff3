// Base64: a text the strict decoder accepts is the one encoding of its bytes, and any
// bytes encode to a text that decodes back to them.
#include "platform/foundation/base64.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto bytes = twk::base64Decode(input)) {
    twk::fuzz::require(twk::base64Encode(*bytes) == input, "an accepted text is the encoding of its bytes", input);
  }
  const std::string encoded = twk::base64Encode(input);
  auto decoded = twk::base64Decode(encoded);
  twk::fuzz::require(decoded.has_value(), "an encoding decodes", encoded);
  twk::fuzz::require(std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()) == input,
                     "an encoding decodes to its bytes", encoded);
  return 0;
}
