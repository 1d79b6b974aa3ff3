#include "app/package_texts.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/xml_parser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

// Names a bundle could hold to break out of the texts they are written into.
const std::vector<std::string> kHostileNames = {
    "Notes\nDepends: evil",
    "Notes\n\nPackage: evil",
    "A & B <b>bold</b> \"quoted\" 'single' ]]> <!-- -->",
    "$(touch /tmp/tanwick-pwned) `id` ${HOME} $HOME; rm -rf ~ | cat & \\ \"'",
    "100% %u %f %% \t tab \r return \x01\x1b[31m",
    " leading and trailing ",
    "Notes</name><id>evil</id><name>",
};

// The fields of a control file as dpkg reads them: "Key: value" lines and continuation
// lines that start with a space.
std::map<std::string, std::string> controlFields(const std::string& text) {
  std::map<std::string, std::string> fields;
  std::string last;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == ' ') {
      fields[last] += "\n" + line;
      continue;
    }
    const auto colon = line.find(": ");
    EXPECT_NE(colon, std::string::npos) << "not a field: " << line;
    if (colon == std::string::npos) continue;
    last = line.substr(0, colon);
    EXPECT_FALSE(fields.contains(last)) << "twice: " << last;
    fields[last] = line.substr(colon + 2);
  }
  return fields;
}

// The elements of an XML document, in order, with the text of each.
struct XmlOutline : twk::XMLParserDelegate {
  std::vector<std::string> elements;
  std::map<std::string, std::string> texts;
  std::string current;
  void didStartElement(twk::XMLParser&, const std::string& name, const Attributes&) override {
    elements.push_back(name);
    current = name;
  }
  void didEndElement(twk::XMLParser&, const std::string&) override { current.clear(); }
  void foundCharacters(twk::XMLParser&, std::string_view characters) override { texts[current] += characters; }
};

XmlOutline outline(const std::string& document) {
  XmlOutline outline;
  auto parser = twk::XMLParser::withData(document);
  parser->setDelegate(&outline);
  EXPECT_TRUE(parser->parse()) << document;
  return outline;
}

std::string singleLined(const std::string& text) {
  std::string line;
  for (unsigned char c : text) line += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
  const auto first = line.find_first_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// What a command prints on its standard output.
std::string outputOf(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[256];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

}  // namespace

TEST(PackageTexts, AHostileNameStaysOneFieldOfTheControlFile) {
  for (const auto& name : kHostileNames) {
    SCOPED_TRACE(name);
    const auto fields = controlFields(debianControlText(
        {"org.example.notes", "1.0", name + " <dev@example.org>", "tanwick (>= 0.1.0)", name, name + "\n\nMore.", 12}));
    std::vector<std::string> keys;
    for (const auto& [key, value] : fields) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Architecture", "Depends", "Description", "Installed-Size", "Maintainer",
                                              "Package", "Priority", "Section", "Version"}));
    EXPECT_EQ(fields.at("Maintainer"), singleLined(name + " <dev@example.org>"));
    EXPECT_EQ(fields.at("Depends"), "tanwick (>= 0.1.0)");
    EXPECT_EQ(fields.at("Description").substr(0, fields.at("Description").find('\n')), singleLined(name));
    EXPECT_NE(fields.at("Description").find("\n .\n More."), std::string::npos) << fields.at("Description");
  }
}

TEST(PackageTexts, AHostileNameIsTextOfItsElementInTheMetainfo) {
  for (const auto& name : kHostileNames) {
    SCOPED_TRACE(name);
    const auto parsed =
        outline(appStreamMetainfo({"org.example.notes", name, name, name + "\nsecond",
                                   "tanwick-org.example.notes.desktop", "notes", "1.0", "2027-01-04", "Utility"}));
    // One paragraph for each line of the description that has any text.
    auto elements = parsed.elements;
    const auto paragraphs = std::count(elements.begin(), elements.end(), "p");
    std::erase(elements, "p");
    EXPECT_EQ(elements, (std::vector<std::string>{"component", "id", "metadata_license", "name", "summary",
                                                  "description", "launchable", "categories", "category", "icon",
                                                  "provides", "binary", "releases", "release"}));
    std::istringstream lines(name + "\nsecond");
    long expectedParagraphs = 0;
    for (std::string line; std::getline(lines, line);) expectedParagraphs += !singleLined(line).empty();
    EXPECT_EQ(paragraphs, expectedParagraphs);
    EXPECT_EQ(parsed.texts.at("name"), singleLined(name));
    EXPECT_EQ(parsed.texts.at("summary"), singleLined(name));
    EXPECT_EQ(parsed.texts.at("id"), "org.example.notes");
    EXPECT_EQ(parsed.texts.at("category"), "Utility");
  }
}

TEST(PackageTexts, AHostileWordStaysOneWordOfTheLauncherScript) {
  twk::TemporaryDirectory dir;
  // A program that prints each of its arguments on a line of its own.
  const std::string program = dir.write("print-arguments", "#!/bin/sh\nfor a; do printf '[%s]\\n' \"$a\"; done\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  for (const auto& name : kHostileNames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(outputOf("printf '%s' " + shellQuoted(name)), name);
    const std::string launcher = dir.write("launcher", installedLauncherScript(program, "/usr/share/x/" + name));
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    EXPECT_EQ(outputOf(shellQuoted(launcher) + " --open " + shellQuoted("myapp://a b")),
              "[run]\n[/usr/share/x/" + name + "]\n[--open]\n[myapp://a b]\n");
  }
  EXPECT_FALSE(std::filesystem::exists("/tmp/tanwick-pwned"));
}

TEST(PackageTexts, NamesAndVersionsThePackagesCanHave) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> packageNames = {
      {"org.tanwick.demo", "org.tanwick.demo"},
      {"com.Example.My_App", "com.example.my-app"},
      {"org.tanwick.__x", "org.tanwick.--x"},
      {"_.xy", "xy"},
      {"_.x", std::nullopt},
      {"___", std::nullopt},
  };
  for (const auto& [windowClass, expected] : packageNames) EXPECT_EQ(debianPackageName(windowClass), expected);

  const std::vector<std::pair<std::string, std::optional<std::string>>> versions = {
      {"1.0", "1.0"},
      {"2.3.4+build7~rc1", "2.3.4+build7~rc1"},
      {"v1.0", std::nullopt},
      {"", std::nullopt},
      {"1.0\nDepends: evil", std::nullopt},
      {"1.0-1", std::nullopt},
      {"1:2.0", std::nullopt},
      {"1.0 beta", std::nullopt},
  };
  for (const auto& [version, expected] : versions) EXPECT_EQ(debianVersion(version), expected) << version;

  const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> launchers = {
      {{"Tanwick Demo", "org.tanwick.demo"}, "tanwick-demo"},
      {{"  Notes & Tasks! ", "org.example.notes"}, "notes-tasks"},
      {{"$(rm -rf ~)", "org.example.notes"}, "rm-rf"},
      {{"Tanwick", "org.example.Notes"}, "notes"},
      {{"日本語", "org.example.日本"}, "org.example.nihon"},
  };
  for (const auto& [names, expected] : launchers)
    EXPECT_EQ(launcherCommandName(names.first, names.second, "org.example.nihon"), expected) << names.first;
}
