// config.xml: the configuration reader never crashes, and every name it keeps is
// lower-cased as the lookups expect.
#include "host/config_parser.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

// True for empty text and for characters without case, such as digits. Taking unsigned char
// matters because isupper is undefined for negative values, which bytes above 127 can be as plain
// char.
bool isLowerCased(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isupper(c); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twk::fuzz::silenceLog();
  auto parser = twk::XMLParser::withData(std::string(reinterpret_cast<const char*>(data), size));
  // Lives on the stack and is handed over by pointer, so it must outlast parse().
  TWKConfigParser config;
  parser->setDelegate(&config);
  // The result is not looked at: whatever was collected before malformed input stopped the reader
  // has to satisfy the checks below too.
  parser->parse();
  for (const auto& [name, value] : config.settings().items()) {
    twk::fuzz::require(isLowerCased(name), "preference names are lower-cased", name);
    twk::fuzz::require(value.is_string(), "preference values are texts", name);
  }
  for (const auto& [name, value] : config.pluginsDict().items()) {
    twk::fuzz::require(isLowerCased(name), "service names are lower-cased", name);
  }
  for (const auto& name : config.startupPluginNames()) {
    twk::fuzz::require(isLowerCased(name), "start-up service names are lower-cased", name);
  }
  return 0;
}
