#pragma once
// Reads config.xml: the service-to-class map, the start-up services, the start page
// and the preferences. A delegate of the platform's streaming XML parser, so other
// delegates (the navigation filter) can read their own elements from the same file.
#include "platform/foundation/json.hpp"
#include "platform/foundation/xml_parser.hpp"

#include <optional>
#include <string>
#include <vector>

class TWKConfigParser : public twk::XMLParserDelegate {
 public:
  void didStartElement(twk::XMLParser& parser, const std::string& elementName, const Attributes& attributes) override;
  void didEndElement(twk::XMLParser& parser, const std::string& elementName) override;
  // What was read before the error stays in effect; nothing is logged.
  void parseErrorOccurred(twk::XMLParser& parser, const twk::XMLParseError& error) override;

  // Lower-cased name of the feature being read; absent outside a feature.
  const std::optional<std::string>& featureName() const { return featureName_; }
  // Lower-cased service name -> class name (the class name keeps its case).
  Json& pluginsDict() { return pluginsDict_; }
  void setPluginsDict(Json plugins) { pluginsDict_ = std::move(plugins); }
  // Lower-cased preference name -> value text as written.
  Json& settings() { return settings_; }
  void setSettings(Json settings) { settings_ = std::move(settings); }
  // Lower-cased service names to create at start-up, in document order.
  std::vector<std::string>& startupPluginNames() { return startupPluginNames_; }
  void setStartupPluginNames(std::vector<std::string> names) { startupPluginNames_ = std::move(names); }
  // The `src` of the last `content` element.
  const std::optional<std::string>& startPage() const { return startPage_; }
  void setStartPage(std::optional<std::string> startPage) { startPage_ = std::move(startPage); }

 private:
  std::optional<std::string> featureName_;
  Json pluginsDict_ = Json::object();
  Json settings_ = Json::object();
  std::vector<std::string> startupPluginNames_;
  std::optional<std::string> startPage_;
};
