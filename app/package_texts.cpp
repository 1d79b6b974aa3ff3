#include "app/package_texts.hpp"

#include "platform/foundation/xml_text.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// One line of text: control characters (line breaks first) as spaces, no spaces around.
std::string singleLine(const std::string& text) {
  std::string line;
  for (unsigned char c : text) line += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string dashed(const std::string& text) {
  std::string word;
  for (unsigned char c : text) {
    const char lower = static_cast<char>(std::tolower(c));
    if (c < 0x80 && isLowerAlnum(lower)) {
      word += lower;
    } else if (!word.empty() && word.back() != '-') {
      word += '-';
    }
  }
  while (!word.empty() && word.back() == '-') word.pop_back();
  return word;
}

}  // namespace

std::optional<std::string> debianPackageName(const std::string& windowClass) {
  std::string name;
  for (unsigned char c : windowClass) {
    const char lower = static_cast<char>(std::tolower(c));
    if (c < 0x80 && (isLowerAlnum(lower) || lower == '+' || lower == '.'))
      name += lower;
    else
      name += '-';
  }
  const auto first = std::find_if(name.begin(), name.end(), isLowerAlnum);
  name.erase(name.begin(), first);
  if (name.size() < 2) return std::nullopt;
  return name;
}

std::optional<std::string> debianVersion(const std::string& version) {
  if (version.empty() || !std::isdigit(static_cast<unsigned char>(version[0]))) return std::nullopt;
  for (unsigned char c : version)
    if (!(std::isalnum(c) && c < 0x80) && c != '.' && c != '+' && c != '~') return std::nullopt;
  return version;
}

std::string launcherCommandName(const std::string& displayName, const std::string& windowClass,
                                const std::string& fallback) {
  for (const std::string& candidate : {dashed(displayName), dashed(windowClass.substr(windowClass.rfind('.') + 1))})
    if (!candidate.empty() && candidate != "tanwick") return candidate;
  return fallback;
}

std::string debianControlText(const DebianControl& control) {
  std::string text = "Package: " + singleLine(control.package) + "\nVersion: " + singleLine(control.version) +
                     "\nArchitecture: all\nMaintainer: " + singleLine(control.maintainer) +
                     "\nInstalled-Size: " + std::to_string(control.installedSizeKiB) +
                     "\nDepends: " + singleLine(control.depends) +
                     "\nSection: misc\nPriority: optional\nDescription: " + singleLine(control.synopsis) + "\n";
  std::istringstream lines(control.description);
  for (std::string line; std::getline(lines, line);) {
    line = singleLine(line);
    text += line.empty() ? " .\n" : " " + line + "\n";
  }
  return text;
}

std::string appStreamMetainfo(const AppStreamComponent& component) {
  auto text = [](const std::string& value) { return twk::xmlEscaped(singleLine(value)); };
  std::string paragraphs;
  std::istringstream lines(component.description);
  for (std::string line; std::getline(lines, line);)
    if (!singleLine(line).empty()) paragraphs += "    <p>" + text(line) + "</p>\n";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<component type=\"desktop-application\">\n";
  xml += "  <id>" + text(component.id) + "</id>\n";
  xml += "  <metadata_license>CC0-1.0</metadata_license>\n";
  xml += "  <name>" + text(component.name) + "</name>\n";
  xml += "  <summary>" + text(component.summary) + "</summary>\n";
  xml += "  <description>\n" + paragraphs + "  </description>\n";
  xml += "  <launchable type=\"desktop-id\">" + text(component.desktopFileId) + "</launchable>\n";
  xml += "  <categories>\n    <category>" + text(component.category) + "</category>\n  </categories>\n";
  xml += "  <icon type=\"stock\">" + text(component.id) + "</icon>\n";
  xml += "  <provides>\n    <binary>" + text(component.launcher) + "</binary>\n  </provides>\n";
  xml += "  <releases>\n    <release version=\"" + text(component.version) + "\" date=\"" +
         text(component.releaseDate) + "\"/>\n  </releases>\n";
  return xml + "</component>\n";
}

std::string shellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string installedLauncherScript(const std::string& program, const std::string& bundle) {
  return "#!/bin/sh\nexec " + shellQuoted(program) + " run " + shellQuoted(bundle) + " \"$@\"\n";
}

std::string portableLauncherScript() {
  return "#!/bin/sh\n"
         "# The runtime and the application unpacked beside this script, wherever that is.\n"
         "here=$(cd \"$(dirname \"$0\")\" && pwd) || exit 1\n"
         "exec \"$here/bin/tanwick\" run \"$here/app\" \"$@\"\n";
}
