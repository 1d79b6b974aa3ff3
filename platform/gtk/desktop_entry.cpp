#include "platform/gtk/desktop_entry.hpp"

#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/log.hpp"
#include "platform/gtk/desktop_application_id.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

namespace twk {
namespace {

// Any of these forces quotes around an Exec argument; the shorter set below also needs a backslash
// inside them.
constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

bool isUrlScheme(const std::string& text) {
  // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// Schemes whose default application the user already has and relies on: the browser's,
// the mail program's, the file manager's and the desktop's own file systems. An
// application that claims one takes every link of the kind the user opens.
constexpr std::string_view kSchemesOfTheWebAndTheSystem[] = {
    // the web's own
    "about", "blob", "data", "file", "filesystem", "ftp", "ftps", "http", "https", "javascript", "mailto",
    "view-source", "ws", "wss",
    // the desktop's file systems and its own places
    "admin", "afp", "archive", "burn", "computer", "dav", "davs", "ghelp", "help", "mtp", "network", "nfs", "gphoto2",
    "recent", "resource", "sftp", "smb", "ssh", "trash",
    // the runtime's own, for the application's files
    "twkfile"};

std::vector<std::string> declaredSchemes(const Bundle& bundle) {
  std::vector<std::string> schemes;
  auto types = bundle.objectForInfoDictionaryKey("CFBundleURLTypes");
  if (!types || !types->is_array()) return schemes;
  for (const Json& type : *types) {
    if (!type.is_object()) continue;
    auto names = type.find("CFBundleURLSchemes");
    if (names == type.end() || !names->is_array()) continue;
    for (const Json& name : *names) {
      if (!name.is_string()) continue;
      const std::string scheme = twk::lowercase(name.get<std::string>());
      if (!isUrlScheme(scheme)) {
        log("Left out %@ of CFBundleURLSchemes: it is not a URL scheme.", name.get<std::string>());
      } else if (isSchemeOfTheWebOrTheSystem(scheme)) {
        log("Left out %@ of CFBundleURLSchemes: it is the web's or the system's own, and its links stay with the "
            "desktop's application for them.",
            name.get<std::string>());
      } else if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) {
        schemes.push_back(scheme);
      }
    }
  }
  return schemes;
}

// Desktop file ids are made of letters, digits, "-", "_" and ".".
std::string fileIdPart(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
  return text;
}

// The key-file escaping of a string value: no value may end its line or lose a space.
std::string keyFileValue(const std::string& text) {
  std::string escaped;
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      // Only a leading space needs escaping, because key-file readers strip blanks after "=": " a
      // b" becomes "\sa b".
      case ' ': escaped += i == 0 ? "\\s" : " "; break;
      default: escaped += text[i];
    }
  }
  return escaped;
}

}  // namespace

bool isSchemeOfTheWebOrTheSystem(const std::string& scheme) {
  const std::string lower = twk::lowercase(scheme);
  return std::find(std::begin(kSchemesOfTheWebAndTheSystem), std::end(kSchemesOfTheWebAndTheSystem), lower) !=
         std::end(kSchemesOfTheWebAndTheSystem);
}

std::string desktopFileIdForBundle(const Bundle& bundle) {
  const std::string folderName = std::filesystem::path(bundle.bundlePath()).filename().string();
  return "tanwick-" + fileIdPart(bundle.bundleIdentifier().value_or(folderName)) + ".desktop";
}

std::string bundleDisplayName(const Bundle& bundle) {
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
    // An empty name counts as missing, so the next key or the folder name is used.
    if (auto name = bundle.stringForInfoDictionaryKey(key); name && !name->empty()) return *name;
  }
  return std::filesystem::path(bundle.bundlePath()).filename().string();
}

std::string mainBundleDisplayName() {
  auto bundle = Bundle::mainBundle();
  return bundle ? bundleDisplayName(*bundle) : "This application";
}

UrlHandlerEntry urlHandlerEntryForBundle(const Bundle& bundle, const std::string& program) {
  UrlHandlerEntry entry;
  entry.fileId = desktopFileIdForBundle(bundle);
  entry.name = bundleDisplayName(bundle);
  entry.command = {program, "run", bundle.bundlePath()};
  entry.schemes = declaredSchemes(bundle);
  entry.windowClass =
      desktopWindowClass(bundle.bundleIdentifier(), std::filesystem::path(bundle.bundlePath()).filename().string());
  entry.icon = entry.windowClass;
  return entry;
}

std::string desktopEntryExecArgument(const std::string& argument) {
  std::string quoted;
  // An empty argument needs quotes as well, or it would vanish from the command line.
  const bool needsQuotes = argument.empty() || argument.find_first_of(kReservedInExec) != std::string::npos;
  for (char c : argument) {
    if (needsQuotes && kEscapedInQuotes.find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
    // A single "%" would start a field code. It does not call for quotes: 50% becomes 50%%, while
    // "my app" is quoted.
    if (c == '%') quoted += '%';
  }
  return needsQuotes ? "\"" + quoted + "\"" : quoted;
}

std::string desktopEntryText(const UrlHandlerEntry& entry) {
  std::string exec;
  for (const auto& argument : entry.command) exec += desktopEntryExecArgument(argument) + " ";
  exec += "%u";
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.4\n"
      "Name=" +
      keyFileValue(entry.name) +
      "\n"
      "Exec=" +
      keyFileValue(exec) +
      "\n"
      "Terminal=false\n";
  if (!entry.icon.empty()) text += "Icon=" + keyFileValue(entry.icon) + "\n";
  if (!entry.windowClass.empty()) text += "StartupWMClass=" + keyFileValue(entry.windowClass) + "\n";
  if (!entry.categories.empty()) {
    text += "Categories=";
    for (const auto& category : entry.categories) text += keyFileValue(category) + ";";
    text += "\n";
  }
  if (!entry.schemes.empty()) {
    text += "MimeType=";
    for (const auto& scheme : entry.schemes) text += "x-scheme-handler/" + scheme + ";";
    text += "\n";
  }
  return text;
}

}  // namespace twk
