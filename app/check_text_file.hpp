#pragma once
// Reads a bundle's configuration file (config.xml, Info.plist) for the checker,
// refusing what cannot be a configuration: a folder, a file too large, bytes that are
// not UTF-8 text.
#include <filesystem>
#include <string>

struct ConfigurationText {
  enum class State { Read, Missing, Refused };
  State state = State::Missing;
  std::string text;
  // Why it was refused, as a sentence naming the file; `line` is where, when known.
  std::string reason;
  size_t line = 0;
};

ConfigurationText readConfigurationText(const std::filesystem::path& path, size_t largestSize);
