/*
 * Describes the running machine as a Device. desktopDevice gathers the raw facts from os-release,
 * gethostname and uname; parseOsRelease and desktopDeviceFrom turn them into fields without
 * touching the system, so they can be run on made-up input.
 */
#include "platform/gtk/desktop_device.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace twk {
namespace {

// Carriage returns count as blanks, so files with CRLF line ends parse too. A blank line gives an
// empty string.
std::string trim(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(begin, end - begin + 1));
}

// A value as the shell would read it: quotes removed, backslash escapes resolved.
std::string unquote(const std::string& value) {
  // Without the same quote at both ends the value is returned unchanged; a lone quote character is
  // too short to be a pair.
  if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
    return value;
  std::string out;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    // The bound keeps the closing quote out of reach: in "a\" the backslash has only that quote
    // after it and is kept as text.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

// A file that cannot be opened reads as empty, which desktopDevice uses to try the second path.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::map<std::string, std::string> parseOsRelease(std::string_view text) {
  std::map<std::string, std::string> fields;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string line = trim(text.substr(0, end));
    // A last line without a newline empties the text and so ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    // When a key occurs twice, the later line wins.
    fields[line.substr(0, equals)] = unquote(line.substr(equals + 1));
  }
  return fields;
}

Device desktopDeviceFrom(const std::map<std::string, std::string>& osRelease, const std::string& hostName,
                         const std::string& kernelRelease) {
  // A missing key and an empty value look the same to the fallbacks below.
  auto field = [&](const char* key) -> std::string {
    auto it = osRelease.find(key);
    return it == osRelease.end() ? std::string() : it->second;
  };
  Device device;
  device.name = hostName;
  device.systemName = field("NAME").empty() ? "Linux" : field("NAME");
  device.systemVersion = kDesktopSystemVersion;
  device.operatingSystemVersion = field("VERSION_ID").empty() ? kernelRelease : field("VERSION_ID");
  device.model = "Desktop";
  device.localizedModel = "Desktop";
  device.multitaskingSupported = true;
  return device;
}

Device desktopDevice(const std::filesystem::path& systemRoot) {
  // Relative on purpose: an absolute right-hand path would replace systemRoot.
  std::string osRelease = readFile(systemRoot / "etc/os-release");
  if (osRelease.empty()) osRelease = readFile(systemRoot / "usr/lib/os-release");
  char hostName[256] = {};
  // One byte is held back in the zeroed buffer, so even a truncated name stays terminated.
  gethostname(hostName, sizeof hostName - 1);
  utsname system{};
  uname(&system);
  return desktopDeviceFrom(parseOsRelease(osRelease), hostName, system.release);
}

}  // namespace twk
