// The host's configuration: config.xml read into the settings, the service map, the
// start-up list, the web folder and the start page.
#include "host/config_parser.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/log.hpp"

#include <filesystem>

std::optional<std::string> TWKViewController::configFilePath() const {
  const std::string file = configFile_.value_or("config.xml");
  std::optional<std::string> path;
  if (std::filesystem::path(file).is_absolute()) {
    path = file;
  } else if (auto bundle = twk::Bundle::mainBundle()) {
    path = bundle->pathForResource(file);
  }
  std::error_code error;
  if (!path || !std::filesystem::is_regular_file(*path, error)) return std::nullopt;
  return path;
}

void TWKViewController::parseSettingsWithParser(twk::XMLParserDelegate& delegate) {
  auto path = configFilePath();
  configParser_ = path ? twk::XMLParser::withContentsOfFile(*path) : nullptr;
  if (!configParser_) {
    twk::log("Failed to initialize XML parser.");
    return;
  }
  configParser_->setDelegate(&delegate);
  configParser_->parse();
  configParser_->setDelegate(nullptr);
}

void TWKViewController::loadSettings() {
  TWKConfigParser parser;
  parseSettingsWithParser(parser);

  std::map<std::string, std::string> plugins;
  for (const auto& [service, className] : parser.pluginsDict().items())
    if (className.is_string()) plugins[service] = className.get<std::string>();
  setPluginsMap(std::move(plugins));
  setStartupPluginNames(std::move(parser.startupPluginNames()));
  setSettings(std::move(parser.settings()));

  // What was set on the host before its view loaded wins over the file.
  if (wwwFolderName().empty()) setWwwFolderName("www");
  if (startPage().empty() && parser.startPage()) setStartPage(*parser.startPage());
  if (startPage().empty()) setStartPage("index.html");
  // A fresh registry: plug-ins of an earlier load end when nobody else holds them.
  pluginObjects_.clear();
}
