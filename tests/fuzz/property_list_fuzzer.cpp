// Info.plist and other property lists: the reader never crashes and either gives a value
// or a reason.
#include "platform/foundation/property_list.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twk::fuzz::silenceLog();
  auto value = twk::readPropertyList(std::string(reinterpret_cast<const char*>(data), size));
  twk::fuzz::require(value.ok() || !value.error().empty(), "a refused property list gives a reason");
  if (value) {
    // Everything read is a value the rest of the program can copy and write.
    const Json copy = *value;
    twk::fuzz::require(copy == *value, "a property list value copies");
    (void)copy.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return 0;
}
