#include "app/check_bundle.hpp"

#include "app/check_preferences.hpp"
#include "app/check_suggestions.hpp"
#include "app/check_text_file.hpp"
#include "host/config_parser.hpp"
#include "host/settings.hpp"
#include "host/start_page.hpp"
#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/property_list.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

constexpr const char* kNavigationFilterClass = "TWKIntentAndNavigationFilter";

class ProblemList {
 public:
  void error(const std::string& file, size_t line, std::string message) {
    problems_.push_back({BundleProblem::Severity::Error, file, line, std::move(message)});
  }
  void warning(const std::string& file, size_t line, std::string message) {
    problems_.push_back({BundleProblem::Severity::Warning, file, line, std::move(message)});
  }
  std::vector<BundleProblem> take() { return std::move(problems_); }

 private:
  std::vector<BundleProblem> problems_;
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Reads config.xml with the program's own parser and remembers where each thing was written.
class ConfigurationReader : public twk::XMLParserDelegate {
 public:
  struct Feature {
    std::string name;
    size_t line = 0;
    bool namesClass = false;
  };

  TWKConfigParser parser;
  std::vector<Feature> features;
  // Lower-cased service name -> line of the param that last set its class, and the
  // feature's name as written there.
  std::map<std::string, size_t> classLines;
  std::map<std::string, std::string> writtenNames;
  // Preference name as written -> its line, in document order.
  std::vector<std::pair<std::string, size_t>> preferences;
  size_t contentLine = 0;
  std::optional<twk::XMLParseError> error;

  void didStartElement(twk::XMLParser& xml, const std::string& element, const Attributes& attributes) override {
    parser.didStartElement(xml, element, attributes);
    const size_t line = xml.currentLineNumber();
    auto name = attributes.find("name");
    if (element == "feature" && name != attributes.end()) {
      features.push_back({name->second, line});
    } else if (element == "param" && parser.featureName() && name != attributes.end() &&
               twk::lowercase(name->second) == "ios-package") {
      classLines[*parser.featureName()] = line;
      if (!features.empty()) {
        features.back().namesClass = true;
        writtenNames[*parser.featureName()] = features.back().name;
      }
    } else if (element == "preference" && name != attributes.end()) {
      preferences.emplace_back(name->second, line);
    } else if (element == "content") {
      contentLine = line;
    }
  }
  void didEndElement(twk::XMLParser& xml, const std::string& element) override { parser.didEndElement(xml, element); }
  void parseErrorOccurred(twk::XMLParser& xml, const twk::XMLParseError& parseError) override {
    parser.parseErrorOccurred(xml, parseError);
    error = parseError;
  }
};

size_t preferenceLine(const ConfigurationReader& reader, const std::string& name) {
  size_t line = 0;
  for (const auto& [written, at] : reader.preferences)
    if (twk::lowercase(written) == twk::lowercase(name)) line = at;
  return line;
}

void checkClasses(ConfigurationReader& reader, const std::vector<std::string>& classNames, ProblemList& problems) {
  for (const auto& feature : reader.features)
    if (!feature.namesClass)
      problems.warning("config.xml", feature.line,
                       "the feature " + quoted(feature.name) +
                           " has no <param name=\"ios-package\" value=\"...\"/>: it names no class, so the page "
                           "cannot call it");
  for (const auto& [service, className] : reader.parser.pluginsDict().items()) {
    if (!className.is_string()) continue;
    const std::string name = className.get<std::string>();
    if (std::find(classNames.begin(), classNames.end(), name) != classNames.end()) continue;
    auto line = reader.classLines.find(service);
    auto written = reader.writtenNames.find(service);
    problems.error("config.xml", line == reader.classLines.end() ? 0 : line->second,
                   "the feature " + quoted(written == reader.writtenNames.end() ? service : written->second) +
                       " names the class " + quoted(name) + ", which the program does not have" +
                       didYouMean(name, classNames));
  }
}

void checkPreferences(const ConfigurationReader& reader, ProblemList& problems) {
  const auto& known = knownPreferenceNames();
  for (const auto& [name, line] : reader.preferences) {
    const std::string lowered = twk::lowercase(name);
    const bool isKnown =
        std::any_of(known.begin(), known.end(), [&](const std::string& k) { return twk::lowercase(k) == lowered; });
    if (!isKnown)
      problems.error("config.xml", line,
                     "the preference " + quoted(name) + " is not one the program reads" + didYouMean(name, known));
  }
}

void checkNavigationFilter(ConfigurationReader& reader, ProblemList& problems) {
  auto scheme = tanwickSettingForKey(reader.parser.settings(), "scheme");
  if (!scheme || !scheme->is_string() || scheme->get<std::string>().empty()) return;
  auto& plugins = reader.parser.pluginsDict();
  for (const auto& service : reader.parser.startupPluginNames()) {
    auto entry = plugins.find(service);
    if (entry != plugins.end() && entry->is_string() && entry->get<std::string>() == kNavigationFilterClass) return;
  }
  problems.error("config.xml", preferenceLine(reader, "scheme"),
                 "the page is served through the application scheme " + quoted(scheme->get<std::string>()) +
                     ", but the navigation filter does not load at start-up, so every navigation other than to "
                     "a file: URL is cancelled and the start page never loads; add " +
                     R"(<feature name="IntentAndNavigationFilter"><param name="ios-package" value=")" +
                     kNavigationFilterClass + R"("/><param name="onload" value="true"/></feature>)");
}

// A bundle that is also an npm project (the TypeScript template) has its www/ built.
std::string buildHint(const fs::path& bundle) {
  std::error_code error;
  if (!fs::is_regular_file(bundle / "package.json", error)) return "";
  return std::string("; it is built from this project's sources: run ") +
         (fs::is_directory(bundle / "node_modules", error) ? "" : "npm ci, then ") + "npm run build";
}

void checkStartPage(const fs::path& bundle, ConfigurationReader& reader, ProblemList& problems) {
  const fs::path www = bundle / "www";
  std::error_code error;
  if (!fs::is_directory(www, error)) {
    problems.error("www", 0, "the web folder www/ is missing: the application has no page to show" + buildHint(bundle));
    return;
  }
  const std::string startPage = reader.parser.startPage().value_or("index.html");
  auto lookup = [&](const std::string& relative) -> std::optional<std::string> {
    std::error_code statError;
    const fs::path path = www / relative;
    if (!fs::exists(path, statError)) return std::nullopt;
    return path.string();
  };
  if (resolveStartPageURL(startPage.empty() ? "index.html" : startPage, "www", lookup)) return;
  problems.error("config.xml", reader.contentLine,
                 "the start page www/" + startPage + " does not exist" +
                     (reader.contentLine ? std::string() : std::string(" (no <content src=\"...\"/> names another)")));
}

void checkConfiguration(const fs::path& bundle, const std::vector<std::string>& classNames, ProblemList& problems) {
  const auto file = readConfigurationText(bundle / "config.xml", kLargestConfigurationFile);
  ConfigurationReader reader;
  if (file.state == ConfigurationText::State::Missing) {
    problems.error("config.xml", 0,
                   "config.xml is missing: the program runs the application with no services and no "
                   "preferences (it logs \"Failed to initialize XML parser.\")");
    checkStartPage(bundle, reader, problems);
    return;
  }
  if (file.state == ConfigurationText::State::Refused) {
    problems.error("config.xml", file.line, file.reason);
    return;
  }
  auto xml = twk::XMLParser::withData(file.text);
  xml->setDelegate(&reader);
  xml->parse();
  xml->setDelegate(nullptr);
  if (reader.error)
    problems.error("config.xml", reader.error->line,
                   "the XML does not parse: " + reader.error->description + " (column " +
                       std::to_string(reader.error->column) +
                       "); the program stops reading here without a word and uses only what came before");
  checkClasses(reader, classNames, problems);
  checkPreferences(reader, problems);
  checkNavigationFilter(reader, problems);
  checkStartPage(bundle, reader, problems);
}

// The line of `<key>NAME</key>` in the property list's text, or 0.
size_t keyLine(const std::string& text, const std::string& key) {
  const size_t at = text.find("<key>" + key + "</key>");
  return at == std::string::npos ? 0 : static_cast<size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
}

bool isArrayOfStrings(const Json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_string(); });
}

void checkURLTypes(const Json& types, const std::string& text, ProblemList& problems) {
  const size_t line = keyLine(text, "CFBundleURLTypes");
  if (!types.is_array() || !std::all_of(types.begin(), types.end(), [](const Json& t) { return t.is_object(); })) {
    problems.error("Info.plist", line, "CFBundleURLTypes must be an <array> of <dict>s");
    return;
  }
  for (const auto& type : types) {
    auto schemes = type.find("CFBundleURLSchemes");
    if (schemes == type.end() || !isArrayOfStrings(*schemes) || schemes->empty())
      problems.error("Info.plist", line,
                     "each <dict> of CFBundleURLTypes needs CFBundleURLSchemes, an <array> of <string>s");
  }
}

// The icons as the desktop program picks them: those CFBundleIconFiles and CFBundleIconFile
// name (PNG or SVG files inside the bundle), else icon.svg or icon.png at its top.
void checkIcons(const fs::path& bundle, const Json& info, const std::string& text, ProblemList& problems) {
  std::vector<std::pair<std::string, std::string>> named;  // the key, the name
  if (auto list = info.find("CFBundleIconFiles"); list != info.end()) {
    if (!isArrayOfStrings(*list))
      problems.error("Info.plist", keyLine(text, "CFBundleIconFiles"),
                     "CFBundleIconFiles must be an <array> of <string>s");
    else
      for (const auto& name : *list) named.emplace_back("CFBundleIconFiles", name.get<std::string>());
  }
  if (auto name = info.find("CFBundleIconFile");
      name != info.end() && name->is_string() && !name->get<std::string>().empty())
    named.emplace_back("CFBundleIconFile", name->get<std::string>());
  std::error_code error;
  const fs::path root = fs::weakly_canonical(bundle, error);
  for (const auto& [key, name] : named) {
    const fs::path file = fs::weakly_canonical(root / name, error);
    const std::string extension = twk::lowercase(file.extension().string());
    const auto [end, _] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    const bool inside = end == root.end();
    if (inside && fs::is_regular_file(file, error) && (extension == ".png" || extension == ".svg")) continue;
    std::string message = "the icon " + name;
    message += " (" + key + ") is no PNG or SVG file inside the bundle: it is left out";
    problems.warning("Info.plist", keyLine(text, key), std::move(message));
  }
  if (named.empty() && !fs::is_regular_file(bundle / "icon.svg", error) &&
      !fs::is_regular_file(bundle / "icon.png", error))
    problems.warning("Info.plist", 0,
                     "no icon (CFBundleIconFiles, CFBundleIconFile, or icon.svg or icon.png in the bundle): the "
                     "runtime's default icon stands for it");
}

void checkInfoDictionary(const fs::path& bundle, ProblemList& problems) {
  const auto file = readConfigurationText(bundle / "Info.plist", kLargestConfigurationFile);
  if (file.state == ConfigurationText::State::Missing) {
    problems.error("Info.plist", 0,
                   "Info.plist is missing: the application has no identifier, name or version (the program "
                   "runs it with an empty information dictionary)");
    return;
  }
  if (file.state == ConfigurationText::State::Refused) {
    problems.error("Info.plist", file.line, file.reason);
    return;
  }
  const std::string& text = file.text;
  auto info = twk::readPropertyList(text);
  if (!info) {
    problems.error("Info.plist", 0,
                   "not a property list: " + info.error() + "; the program runs with an empty information dictionary");
    return;
  }
  if (!info->is_object()) {
    problems.error("Info.plist", 0, "the property list's top value must be a <dict>");
    return;
  }
  struct TextKey {
    const char* key;
    bool required;
  };
  for (const auto& [key, required] :
       {TextKey{"CFBundleIdentifier", true}, TextKey{"CFBundleName", false}, TextKey{"CFBundleDisplayName", false},
        TextKey{"CFBundleExecutable", false}, TextKey{"CFBundleShortVersionString", false},
        TextKey{"CFBundleVersion", false}, TextKey{"CFBundleIconFile", false}}) {
    auto value = info->find(key);
    if (value == info->end()) {
      if (required) problems.error("Info.plist", 0, std::string("the key ") + key + " is missing");
    } else if (!value->is_string() || value->get<std::string>().empty()) {
      problems.error("Info.plist", keyLine(text, key), std::string(key) + " must be a non-empty <string>");
    }
  }
  if (!info->contains("CFBundleDisplayName") && !info->contains("CFBundleName"))
    problems.warning("Info.plist", 0,
                     "neither CFBundleDisplayName nor CFBundleName: the window and the desktop show the application "
                     "as \"Tanwick\"");
  if (auto orientations = info->find("UISupportedInterfaceOrientations"); orientations != info->end()) {
    const std::vector<std::string> known{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
                                         "UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"};
    const size_t line = keyLine(text, "UISupportedInterfaceOrientations");
    if (!isArrayOfStrings(*orientations)) {
      problems.error("Info.plist", line, "UISupportedInterfaceOrientations must be an <array> of <string>s");
    } else {
      for (const auto& orientation : *orientations) {
        const std::string name = orientation.get<std::string>();
        if (std::find(known.begin(), known.end(), name) == known.end())
          problems.error("Info.plist", line,
                         "the orientation " + quoted(name) + " is not one the program knows" + didYouMean(name, known));
      }
    }
  }
  if (auto types = info->find("CFBundleURLTypes"); types != info->end()) checkURLTypes(*types, text, problems);
  for (const char* key : {"UIApplicationExitsOnSuspend", "UIViewControllerBasedStatusBarAppearance"}) {
    auto value = info->find(key);
    if (value != info->end() && !value->is_boolean() && !value->is_number())
      problems.error("Info.plist", keyLine(text, key), std::string(key) + " must be <true/>, <false/> or a number");
  }

  checkIcons(bundle, *info, text, problems);
}

}  // namespace

std::vector<BundleProblem> checkBundle(const std::string& directory, const std::vector<std::string>& classNames) {
  ProblemList problems;
  std::error_code error;
  const fs::path bundle = directory;
  if (!fs::exists(bundle, error)) {
    problems.error("", 0, "there is nothing at this path");
    return problems.take();
  }
  if (!fs::is_directory(bundle, error)) {
    problems.error("", 0, "not a folder: an application bundle is a folder holding Info.plist, config.xml and www/");
    return problems.take();
  }
  checkInfoDictionary(bundle, problems);
  checkConfiguration(bundle, classNames, problems);
  // Each file's problems in line order, the files in the order they were read.
  auto all = problems.take();
  std::vector<std::string> files;
  for (const auto& problem : all)
    if (std::find(files.begin(), files.end(), problem.file) == files.end()) files.push_back(problem.file);
  auto rank = [&](const BundleProblem& problem) {
    return std::pair(std::find(files.begin(), files.end(), problem.file) - files.begin(), problem.line);
  };
  std::stable_sort(all.begin(), all.end(),
                   [&](const BundleProblem& a, const BundleProblem& b) { return rank(a) < rank(b); });
  return all;
}

std::string describeProblem(const std::string& directory, const BundleProblem& problem) {
  std::string where = problem.file.empty() ? directory : (fs::path(directory) / problem.file).string();
  if (problem.line > 0) where += ":" + std::to_string(problem.line);
  return where + ": " + (problem.severity == BundleProblem::Severity::Error ? "error: " : "warning: ") +
         problem.message;
}
