#include "plugins/file/file_plugin_road.hpp"

#include "plugins/file/filesystem_url.hpp"

namespace twk {

namespace {

constexpr std::string_view kDocumentsPrefix = "documents://";
constexpr std::string_view kTwkfilePrefix = "twkfile://";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Every occurrence is replaced, so a documents:// URL that names another inside it keeps
// the meaning it has always had.
std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace

std::shared_ptr<TWKFile> filePlugin(const std::shared_ptr<TWKCommandDelegate>& delegate) {
  return std::dynamic_pointer_cast<TWKFile>(delegate ? delegate->getCommandInstance("File") : nullptr);
}

FileURLForm fileURLForm(std::string_view text) {
  if (startsWith(text, kDocumentsPrefix)) return FileURLForm::Documents;
  if (startsWith(text, kTwkfilePrefix)) return FileURLForm::Twkfile;
  return FileURLForm::None;
}

std::optional<std::string> pathForFileURL(std::string_view url, const TWKFile* file, std::string_view documentsFolder) {
  switch (fileURLForm(url)) {
    case FileURLForm::Documents:
      return replaceAll(std::string(url), kDocumentsPrefix, std::string(documentsFolder) + "/");
    case FileURLForm::Twkfile: return pathForTwkfileURL(url, file);
    case FileURLForm::None: break;
  }
  return std::nullopt;
}

std::optional<std::string> pathForTwkfileURL(std::string_view url, const TWKFile* file) {
  if (!file || fileURLForm(url) != FileURLForm::Twkfile) return std::nullopt;
  return file->filesystemPathForURL(TWKFilesystemURL::fileSystemURLWithString(url));
}

}  // namespace twk
