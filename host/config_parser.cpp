#include "host/config_parser.hpp"

#include "host/settings.hpp"
#include "platform/foundation/ascii_case.hpp"

namespace {

// Null means that the attribute is absent; one that is present but empty still gives a pointer,
// which points into the map passed in.
const std::string* attribute(const twk::XMLParserDelegate::Attributes& attributes, const char* name) {
  auto it = attributes.find(name);
  return it == attributes.end() ? nullptr : &it->second;
}

}  // namespace

void TWKConfigParser::didStartElement(twk::XMLParser&, const std::string& elementName, const Attributes& attributes) {
  const std::string* name = attribute(attributes, "name");
  const std::string* value = attribute(attributes, "value");

  if (elementName == "preference") {
    if (!name) return;
    // A preference without a value takes back what an earlier one set.
    if (value)
      setTanwickSetting(settings_, *value, *name);
    else
      settings_.erase(twk::lowercase(*name));
  } else if (elementName == "feature") {
    if (name) featureName_ = twk::lowercase(*name);
  } else if (elementName == "param") {
    if (!featureName_) return;
    const std::string paramName = name ? twk::lowercase(*name) : std::string();
    if (paramName == "ios-package") {
      if (value)
        pluginsDict_[*featureName_] = *value;
      else
        pluginsDict_.erase(*featureName_);
    }
    const std::string* onload = attribute(attributes, "onload");
    const bool loadsAtStartup =
        (paramName == "onload" && value && *value == "true") || (onload && twk::lowercase(*onload) == "true");
    if (loadsAtStartup) startupPluginNames_.push_back(*featureName_);
  } else if (elementName == "content") {
    const std::string* src = attribute(attributes, "src");
    startPage_ = src ? std::optional<std::string>(*src) : std::nullopt;
  }
}

void TWKConfigParser::didEndElement(twk::XMLParser&, const std::string& elementName) {
  if (elementName == "feature") featureName_.reset();
}

void TWKConfigParser::parseErrorOccurred(twk::XMLParser&, const twk::XMLParseError&) {}
