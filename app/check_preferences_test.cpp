#include "app/check_preferences.hpp"

#include "host/settings.hpp"
#include "platform/foundation/ascii_case.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// Every preference name the program's sources look up with a written-out key: the
// settings getters and the few local helpers around them.
std::set<std::string> preferenceNamesReadBySources() {
  const std::regex lookup(
      R"re(\b(tanwick\w*SettingForKey|textSetting|stringSetting|settingForKey|leadingBoolValue)\s*\(\s*([^"();]*(\(\))?\s*,\s*)?"([^"]+)")re");
  std::set<std::string> names;
  for (const char* folder : {"host", "plugins", "webview", "platform", "app"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TANWICK_SOURCE_DIR) / folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".cpp" || name.find("_test") != std::string::npos) continue;
      std::ifstream in(entry.path());
      const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::sregex_iterator it(source.begin(), source.end(), lookup), end; it != end; ++it)
        names.insert(twk::lowercase((*it)[4].str()));
    }
  }
  return names;
}

}  // namespace

TEST(CheckPreferences, TheTableHoldsExactlyThePreferencesTheSourcesRead) {
  std::set<std::string> table;
  for (const auto& name : knownPreferenceNames()) table.insert(twk::lowercase(name));
  const auto read = preferenceNamesReadBySources();
  // The scan itself must find the lookups it is there for.
  ASSERT_TRUE(read.count("autohidesplashscreen") && read.count("scheme") && read.count("statusbarstyle"));
  for (const auto& name : read) EXPECT_TRUE(table.count(name)) << name << " is read but missing from the table";
  for (const auto& name : table) EXPECT_TRUE(read.count(name)) << name << " is in the table but no source reads it";
}
