#include "app/create_bundle.hpp"

#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/xml_text.hpp"

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw fs::filesystem_error("cannot write", path, std::make_error_code(std::errc::io_error));
}

std::string serviceList(const NewBundle& bundle) {
  std::string list;
  for (const auto* service : bundle.services)
    list += std::string("- `") + service->feature + "` (" + service->className + "): " + service->summary + "\n";
  return list.empty() ? "- none besides the navigation filter\n" : list;
}

// The template's text files get the bundle's name and identifier; the name is escaped
// as each kind of file needs. npm's files get the package name, the identifier in lower
// case, as npm wants package names.
void copyTemplate(const NewBundle& bundle, const fs::path& destination) {
  for (const auto& entry : fs::recursive_directory_iterator(bundle.templateFolder)) {
    // Lexically: fs::relative would follow a link of the template out of its folder.
    const fs::path relative = entry.path().lexically_relative(bundle.templateFolder);
    // Packages must not carry version-control files, so a template keeps its .gitignore as gitignore.
    const fs::path target = destination / (relative == "gitignore" ? fs::path(".gitignore") : relative);
    if (entry.is_directory()) {
      fs::create_directories(target);
      continue;
    }
    const std::string extension = entry.path().extension().string();
    std::string text = readFile(entry.path());
    if (extension == ".html" || extension == ".svg") {
      text = replaceAll(replaceAll(text, "@NAME@", twk::xmlEscaped(bundle.name)), "@ID@",
                        twk::xmlEscaped(bundle.identifier));
    } else if (extension == ".md") {
      text = replaceAll(replaceAll(replaceAll(text, "@NAME@", bundle.name), "@ID@", bundle.identifier), "@SERVICES@",
                        serviceList(bundle));
    } else if (extension == ".json") {
      text = replaceAll(text, "@PACKAGE@", twk::lowercase(bundle.identifier));
    }
    writeFile(target, text);
  }
}

}  // namespace

std::optional<std::string> identifierProblem(const std::string& identifier) {
  const std::string shown = "the identifier \"" + identifier + "\"";
  if (identifier.empty()) return std::string("the identifier is empty");
  if (identifier.size() > 255) return shown + " is longer than 255 characters";
  size_t labels = 0;
  size_t start = 0;
  while (start <= identifier.size()) {
    const size_t end = std::min(identifier.find('.', start), identifier.size());
    const std::string label = identifier.substr(start, end - start);
    if (label.empty()) return shown + " has an empty part between dots";
    for (char c : label)
      if (!isLetter(c) && !isDigit(c) && c != '-')
        return shown + " may hold only ASCII letters, digits, hyphens and dots";
    if (label.front() == '-' || label.back() == '-') return shown + " has a part that starts or ends with a hyphen";
    if (labels == 0 && !isLetter(label.front())) return shown + " must start with a letter";
    ++labels;
    start = end + 1;
  }
  if (labels < 2) return shown + " is not reverse-DNS: write it as org.example.app";
  return std::nullopt;
}

std::optional<std::string> nameProblem(const std::string& name) {
  if (name.empty()) return std::string("the name is empty");
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return std::string("the name holds a line break or another control character: a name is one line of text");
  return std::nullopt;
}

std::string infoPlistText(const NewBundle& bundle) {
  auto entry = [](const char* key, const std::string& value) {
    return std::string("  <key>") + key + "</key>\n  <string>" + twk::xmlEscaped(value) + "</string>\n";
  };
  const std::string executable = bundle.identifier.substr(bundle.identifier.rfind('.') + 1);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n" +
         entry("CFBundleIdentifier", bundle.identifier) + entry("CFBundleName", bundle.name) +
         entry("CFBundleDisplayName", bundle.name) + entry("CFBundleExecutable", executable) +
         entry("CFBundleShortVersionString", "0.1.0") + entry("CFBundleVersion", "1") +
         entry("CFBundleIconFile", "icon.svg") + "</dict>\n</plist>\n";
}

std::string configurationText(const NewBundle& bundle) {
  auto feature = [](const BundleService& service) {
    std::string summary = service.summary;
    summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
    std::string text = "  <!-- " + summary + ". -->\n  <feature name=\"" + service.feature +
                       "\">\n    <param name=\"ios-package\" value=\"" + service.className + "\" />\n";
    if (service.loadsAtStartup) text += "    <param name=\"onload\" value=\"true\" />\n";
    return text + "  </feature>\n";
  };
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application id=\"" +
                     twk::xmlEscaped(bundle.identifier) + "\" version=\"0.1.0\">\n  <content src=\"index.html\" />\n\n";
  text +=
      "  <!-- The page is served through the application scheme (app://localhost/), which only the\n"
      "       navigation filter, loaded at start-up, lets it reach. -->\n"
      "  <preference name=\"scheme\" value=\"app\" />\n";
  text += feature(navigationFilterService());
  for (const auto* service : bundle.services) text += feature(*service);
  return text + "</application>\n";
}

std::optional<std::string> writeNewBundle(const NewBundle& bundle) {
  std::error_code error;
  const fs::path destination = fs::absolute(bundle.directory, error).lexically_normal();
  const std::string shown = bundle.directory.string();
  if (fs::symlink_status(destination, error).type() != fs::file_type::not_found)
    return shown + " already exists: create makes a new folder and never writes into an existing one";
  const fs::path parent = destination.parent_path();
  if (!fs::is_directory(parent, error)) return "the folder " + parent.string() + " that should hold it does not exist";

  std::string pattern = (parent / ("." + destination.filename().string() + ".creating-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return "cannot write in " + parent.string() + ": " + std::strerror(errno);
  const fs::path temporary = pattern;
  try {
    copyTemplate(bundle, temporary);
    writeFile(temporary / bundle.libraryDestination, readFile(bundle.pageLibrary));
    writeFile(temporary / "Info.plist", infoPlistText(bundle));
    writeFile(temporary / "config.xml", configurationText(bundle));
    fs::permissions(temporary, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  } catch (const fs::filesystem_error& failure) {
    fs::remove_all(temporary, error);
    return "cannot write the bundle: " + std::string(failure.what());
  }
  // Never over a folder that appeared meanwhile.
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
    const int reason = errno;
    fs::remove_all(temporary, error);
    return reason == EEXIST ? shown + " already exists: create makes a new folder and never writes into an existing one"
                            : "cannot put the bundle in place: " + std::string(std::strerror(reason));
  }
  return std::nullopt;
}
