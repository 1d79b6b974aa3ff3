// A command entry from the page and the file actions' reading of its arguments: an
// integer argument is the number a C library reads from a text (saturated to 64 bits) or
// the number cut toward zero, a text argument is the page's text, and a byte-buffer
// argument becomes exactly the bytes of its Base64. The input is the entry's JSON text.
#include "host/invoked_url_command.hpp"
#include "host/plugin_result.hpp"
#include "platform/foundation/base64.hpp"
#include "plugins/file/command_arguments.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

// What the integer reading of `value` means, from its description.
std::int64_t integerMeaning(const Json& value) {
  if (value.is_string()) return std::strtoll(value.get_ref<const std::string&>().c_str(), nullptr, 10);
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_unsigned())
    return static_cast<std::int64_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), kMax));
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const long double number = std::trunc(static_cast<long double>(value.get<double>()));
    if (number <= static_cast<long double>(kMin)) return kMin;
    if (number >= static_cast<long double>(kMax)) return kMax;
    return static_cast<std::int64_t>(number);
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twk::fuzz::silenceLog();
  const std::string story(reinterpret_cast<const char*>(data), size);
  auto entry = twk::decodeJson(story);
  if (!entry) return 0;
  const Json given = entry->is_array() && entry->size() > 3 ? (*entry)[3] : Json();
  const auto command = TWKInvokedUrlCommand::commandFromJson(*entry);
  const Json& arguments = command.arguments();
  twk::fuzz::require(arguments.is_array(), "a command's arguments are a list", story);
  twk::fuzz::require(arguments.size() == (given.is_array() ? given.size() : 0), "every argument is kept", story);

  for (size_t index = 0; index <= arguments.size(); ++index) {
    const bool present = index < arguments.size() && !arguments[index].is_null();
    const Json value = present ? arguments[index] : Json();
    const auto integer = twk::integerArgument(command, index);
    if (value.is_string() || value.is_number() || value.is_boolean())
      twk::fuzz::require(integer == integerMeaning(value), "an integer argument reads as its number", story);
    else
      twk::fuzz::require(integer == 0, "anything else reads as 0", story);
    const auto text = twk::stringArgument(command, index);
    twk::fuzz::require(text.has_value() == value.is_string() && (!text || *text == value.get<std::string>()),
                       "a text argument is the page's text", story);

    if (index < arguments.size() && twk::isArrayBufferMessage(given[index]) && given[index]["data"].is_string()) {
      const auto bytes = twk::base64Decode(given[index]["data"].get<std::string>());
      if (bytes)
        twk::fuzz::require(value.is_binary() && value.get_binary() == *bytes,
                           "a byte-buffer argument becomes the bytes of its Base64", story);
      else
        twk::fuzz::require(value == given[index], "a byte buffer that is not Base64 stays as the page sent it", story);
    }
  }
  return 0;
}
