#pragma once
// Application bundles: a directory with Info.plist, config.xml, www/ and resources.
// Bundles named "X.bundle" inside it open as bundles of their own.
#include "platform/foundation/json.hpp"
#include "platform/foundation/url.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace twk {

class Bundle {
 public:
  // The bundle at a directory, or null when there is no directory there. A missing
  // Info.plist leaves the info dictionary empty; so does a malformed one, with a log line.
  static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);

  // The process's main bundle, set by the program at start (tests set temporary ones).
  // Null until set.
  static std::shared_ptr<Bundle> mainBundle();
  static void setMainBundle(std::shared_ptr<Bundle> bundle);

  // A plug-in's resource bundle: "<className>.bundle" in the main bundle, or null.
  static std::shared_ptr<Bundle> pluginBundle(const std::string& className);

  const std::string& bundlePath() const { return path_; }
  Url bundleURL() const;

  // The path of an existing resource: `name` (with `type` as its extension when `type`
  // is not empty) inside `directory` (relative to the bundle; empty for the top).
  // `name` may itself hold a relative path. Absent when nothing exists there.
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type = "",
                                             const std::string& directory = "") const;
  std::optional<Url> URLForResource(const std::string& name, const std::string& type = "",
                                    const std::string& directory = "") const;

  // Info.plist as a dictionary (empty when missing).
  const Json& infoDictionary() const { return info_; }
  std::optional<Json> objectForInfoDictionaryKey(const std::string& key) const;
  // The text for `key`; absent when missing, not a text, or empty.
  std::optional<std::string> stringForInfoDictionaryKey(const std::string& key) const;
  // "CFBundleIdentifier", absent when missing or not a text.
  std::optional<std::string> bundleIdentifier() const;

  // The text for `key` in the string table `table` ("Localizable" by default): first
  // "<language>.lproj/<table>.strings" for the user's language ($LANG), then
  // "Base.lproj", then the table at the top of the bundle. Absent when no table holds it.
  std::optional<std::string> localizedStringForKey(const std::string& key,
                                                   const std::string& table = "Localizable") const;

 private:
  explicit Bundle(std::string path);
  const std::map<std::string, std::string>& stringTable(const std::string& table) const;

  std::string path_;
  Json info_ = Json::object();
  mutable std::mutex tablesMutex_;
  mutable std::map<std::string, std::map<std::string, std::string>> tables_;
};

// Reads the text string-table format: `"key" = "value";` pairs with /* */ and //
// comments and backslash escapes (\" \\ \n \t \r \Uxxxx). Nothing when malformed.
std::optional<std::map<std::string, std::string>> parseStringTable(const std::string& text);

}  // namespace twk
