// Bridge messages and batch texts: the decoder never crashes, refuses what it cannot
// hold, and what it accepts writes back to a text that decodes to the same value.
#include "platform/foundation/json.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twk::fuzz::silenceLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = twk::decodeJson(text);
  // The helpers the queue and the bridge call agree with the decoder.
  twk::fuzz::require(twk_JSONFragment(text).has_value() == value.ok(), "twk_JSONFragment agrees");
  twk::fuzz::require(twk_JSONObject(text).has_value() == (value && (value->is_array() || value->is_object())),
                     "twk_JSONObject agrees");
  if (!value) return 0;
  const std::string written = value->dump();
  auto reread = twk::decodeJson(written);
  twk::fuzz::require(reread.ok(), "a decoded value writes as decodable text", written);
  twk::fuzz::require(*reread == *value, "a decoded value reads back the same", written);
  if (value->is_array()) twk::fuzz::require(twk_JSONString(*value).has_value(), "a decoded array encodes", written);
  return 0;
}
