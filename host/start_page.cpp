#include "host/start_page.hpp"

#include "host/settings.hpp"
#include "platform/foundation/bundle.hpp"

#include <filesystem>

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The path part of a URL reference: what comes before any query or fragment, decoded.
std::string pathPart(const std::string& reference) {
  // Without "?" or "#" the search gives npos and the whole reference is kept. "my%20page.html?q"
  // becomes "my page.html".
  return twk::percentDecode(reference.substr(0, reference.find_first_of("?#")));
}

std::optional<twk::Url> fileURLInWebFolder(const std::string& reference, const TWKResourceLookup& pathForResource) {
  const std::string path = pathPart(reference);
  // A folder ("/", "./", "guide/") is there when its page is, and is loaded as the
  // folder, so that a page under the application scheme sees its folder's URL.
  if (path.empty() || path == "." || path.ends_with('/')) {
    std::string folder = path == "." ? "" : path;
    while (folder.starts_with("./")) folder.erase(0, 2);
    while (folder.starts_with('/')) folder.erase(0, 1);
    auto page = pathForResource(folder + "index.html");
    if (!page) return std::nullopt;
    return twk::Url::fileURLWithPath(std::filesystem::path(*page).parent_path().string(), true);
  }
  auto file = pathForResource(path);
  if (!file) return std::nullopt;
  std::error_code error;
  return twk::Url::fileURLWithPath(*file, std::filesystem::is_directory(*file, error));
}

std::optional<twk::Url> pageInBundle(const std::string& startPage, const std::string& wwwFolderName) {
  std::filesystem::path bundlePath = wwwFolderName;
  // An absolute folder skips this step and needs no main bundle.
  if (bundlePath.is_relative()) {
    auto main = twk::Bundle::mainBundle();
    if (!main) return std::nullopt;
    bundlePath = std::filesystem::path(main->bundlePath()) / bundlePath;
  }
  auto bundle = twk::Bundle::bundleWithPath(bundlePath.string());
  if (!bundle) return std::nullopt;
  return bundle->URLForResource(startPage);
}

}  // namespace

std::optional<twk::Url> resolveStartPageURL(const std::string& startPage, const std::string& wwwFolderName,
                                            const TWKResourceLookup& pathForResource) {
  // The start page is tested first, so an absolute one wins whatever the web folder is.
  if (contains(startPage, "://")) return twk::Url::parse(startPage);
  if (contains(wwwFolderName, "://")) return twk::Url::parse(wwwFolderName + "/" + startPage);
  if (contains(wwwFolderName, ".bundle") || contains(wwwFolderName, ".framework"))
    return pageInBundle(startPage, wwwFolderName);

  auto url = fileURLInWebFolder(startPage, pathForResource);
  if (!url) return std::nullopt;
  // The query and fragment survive the lookup of the file.
  const size_t suffix = startPage.find_first_of("?#");
  if (suffix == std::string::npos) return url;
  // Resolving only the suffix, such as "?x=1#top", against the file's URL keeps its path and adds
  // the query and fragment.
  return url->resolve(startPage.substr(suffix));
}

std::optional<twk::Url> resolveErrorURL(const Json& settings, const TWKResourceLookup& pathForResource) {
  auto value = tanwickSettingForKey(settings, "ErrorUrl");
  // A value that is not a string, such as 7, counts as no preference; get would throw on it.
  if (!value || !value->is_string()) return std::nullopt;
  const std::string errorUrl = value->get<std::string>();
  if (contains(errorUrl, "://")) return twk::Url::parse(errorUrl);
  return fileURLInWebFolder(errorUrl, pathForResource);
}
