#include "app/create_plugin_command.hpp"

#include "platform/foundation/log.hpp"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

struct PluginNames {
  std::string name;       // HelloWorld: the class and the service
  std::string module;     // hello_world: the module and its files
  std::string lowerName;  // helloWorld: the page half's namespace
};

// Absent when the folder's name has no letter to start a class name with.
std::optional<PluginNames> namesFor(const std::string& folderName) {
  std::vector<std::string> words(1);
  for (unsigned char c : folderName) {
    if (std::isalnum(c)) {
      words.back() += static_cast<char>(std::tolower(c));
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  if (words.empty() || !std::isalpha(static_cast<unsigned char>(words.front().front()))) return std::nullopt;
  PluginNames names;
  for (const auto& word : words) {
    std::string capital = word;
    capital.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(capital.front())));
    names.name += capital;
    names.module += (names.module.empty() ? "" : "_") + word;
    names.lowerName += names.lowerName.empty() ? word : capital;
  }
  return names;
}

std::string filled(std::string text, const PluginNames& names) {
  const std::pair<std::string, std::string> fields[] = {
      {"@NAME@", names.name}, {"@MODULE@", names.module}, {"@LOWER_NAME@", names.lowerName}};
  for (const auto& [field, value] : fields)
    for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
      text.replace(at, field.size(), value);
  return text;
}

}  // namespace

int tanwickCreatePlugin(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) {
    twk::log("%@", kTanwickCreatePluginUsage);
    return 2;
  }
  const fs::path folder = fs::absolute(arguments[0]).lexically_normal();
  const auto names = namesFor((folder.has_filename() ? folder : folder.parent_path()).filename().string());
  if (!names) {
    twk::log("The folder name %@ does not start with a letter, which a plug-in's class name must.", arguments[0]);
    return 1;
  }
  std::error_code error;
  if (fs::exists(folder, error) && !(fs::is_directory(folder, error) && fs::is_empty(folder, error))) {
    twk::log("The folder %@ is not empty; the plug-in is made in a new or an empty folder.", arguments[0]);
    return 1;
  }
  for (const auto& file : pluginTemplateFiles()) {
    const fs::path path = folder / filled(file.path, *names);
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out << filled(file.text, *names);
    if (!out.flush()) {
      twk::log("The plug-in's file %@ could not be written.", path.string());
      return 1;
    }
  }
  twk::log("Created the plug-in %@ in %@; build it with: cmake -S %@ -B BUILD && cmake --build BUILD", names->name,
           folder.string(), folder.string());
  return 0;
}
