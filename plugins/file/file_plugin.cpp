#include "plugins/file/file_plugin.hpp"

#include "host/settings.hpp"
#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/permission_store.hpp"
#include "plugins/file/asset_library_filesystem.hpp"
#include "plugins/file/local_filesystem.hpp"
#include "plugins/file/path_components.hpp"
#include "plugins/file/text_encoding.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

constexpr const char* kDefaultExtraFileSystems = "library,library-nosync,documents,documents-nosync,cache,bundle,root";

std::mutex& sharedMutex() {
  static std::mutex mutex;
  return mutex;
}

// A strong reference: the plug-in initialised last stays alive until another one replaces it.
std::shared_ptr<TWKFile>& sharedInstance() {
  static std::shared_ptr<TWKFile> instance;
  return instance;
}

twk::FileManager& fileManager() { return twk::FileManager::defaultManager(); }

// A setting of another JSON kind is treated like a missing one and gives the default.
std::string stringSetting(const Json& settings, std::string_view key, const std::string& defaultValue) {
  auto value = tanwickSettingForKey(settings, key);
  return value && value->is_string() ? value->get<std::string>() : defaultValue;
}

}  // namespace

TWKFile::TWKFile() : TWKFile(TWKFileDirectories::current()) {}

TWKFile::TWKFile(TWKFileDirectories directories) : TWKPlugin("TWKFile"), directories_(std::move(directories)) {}

std::shared_ptr<TWKFile> TWKFile::shared() {
  std::lock_guard lock(sharedMutex());
  return sharedInstance();
}

// Without a delegate the settings are an empty object, so every default applies.
Json TWKFile::settings() const {
  auto delegate = commandDelegate();
  return delegate ? delegate->settings() : Json::object();
}

void TWKFile::pluginInitialize() {
  {
    std::lock_guard lock(sharedMutex());
    sharedInstance() = std::static_pointer_cast<TWKFile>(shared_from_this());
  }
  {
    std::lock_guard lock(fileSystemsMutex_);
    fileSystems_.clear();
  }
  const std::string appLibraryPath = twk::appendingPathComponent(directories_.library, "files");
  const std::string appTempPath = fileManager().resolvingSymlinksInPath(directories_.temporary);
  rootDocsPath_ = directories_.documents;

  const Json preferences = settings();
  const std::string location = twk::lowercase(stringSetting(preferences, "iosPersistentFileLocation", "compatibility"));

  if (auto created = fileManager().createDirectoryAtPath(appTempPath, true); !created) {
    twk::log("Unable to create temporary directory: %@", created.error().description);
  } else {
    registerFilesystem(std::make_shared<TWKLocalFilesystem>("temporary", appTempPath));
  }

  if (location == "library") {
    if (auto created = fileManager().createDirectoryAtPath(appLibraryPath, true); !created) {
      twk::log("Unable to create library directory: %@", created.error().description);
    } else {
      registerFilesystem(std::make_shared<TWKLocalFilesystem>("persistent", appLibraryPath));
    }
  } else if (location == "compatibility") {
    registerFilesystem(std::make_shared<TWKLocalFilesystem>("persistent", rootDocsPath_));
  } else {
    twk::log(
        "File plugin configuration error: Please set iosPersistentFileLocation in config.xml to one of \"library\" "
        "(for new applications) or \"compatibility\" (for compatibility with previous versions)");
  }

  const std::string pictures = stringSetting(preferences, "PhotoLibraryDirectory", directories_.pictures);
  // The key stays beside the person's answers, out of the container a page reads: with it
  // a page could work out a picture's URL from its name.
  std::function<std::string()> keyBesideTheAnswers = [] {
    return twk::PhotoLibrary::identifierKeyInFolder(twk::PermissionStore::current()->folder().string());
  };
  registerFilesystem(std::make_shared<TWKAssetLibraryFilesystem>(
      "assets-library", std::make_shared<twk::PhotoLibrary>(pictures, std::move(keyBesideTheAnswers))));

  registerExtraFileSystems(twk::lowercase(stringSetting(preferences, "iosExtraFilesystems", kDefaultExtraFileSystems)));
}

void TWKFile::registerExtraFileSystems(const std::string& preference) {
  const std::map<std::string, std::string> available = {
      {"library", directories_.library},
      {"library-nosync", twk::appendingPathComponent(directories_.library, "NoCloud")},
      {"documents", directories_.documents},
      {"documents-nosync", twk::appendingPathComponent(directories_.documents, "NoCloud")},
      {"cache", directories_.caches},
      {"bundle", directories_.bundle},
      // The phone's "/" as an application sees it: its own container, nothing else.
      {"root", directories_.container},
  };
  std::vector<std::string> names;
  for (size_t start = 0;;) {
    const size_t comma = preference.find(',', start);
    names.push_back(preference.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (const char* unsynced : {"library-nosync", "documents-nosync"}) {
    if (std::find(names.begin(), names.end(), unsynced) == names.end()) continue;
    const std::string& path = available.at(unsynced);
    // A folder that cannot be made shows as a failure where the page uses it.
    std::ignore = fileManager().createDirectoryAtPath(path, true);
    std::ignore = fileManager().setExcludedFromBackup(path, true);
  }
  std::set<std::string> registered;
  for (const auto& name : names) {
    if (registered.count(name)) continue;
    auto root = available.find(name);
    if (root == available.end()) {
      twk::log("Unrecognized extra filesystem identifier: %@", name);
      continue;
    }
    // The bundle is the application as installed: the page reads it and never changes it.
    const auto access = name == "bundle" ? TWKLocalFilesystem::Access::ReadOnly : TWKLocalFilesystem::Access::ReadWrite;
    registerFilesystem(std::make_shared<TWKLocalFilesystem>(name, root->second, access));
    registered.insert(name);
  }
}

// The transformer is set before the filesystem enters the list, so no thread that finds it there
// sees it without one. With no delegate at this moment, none is set.
void TWKFile::registerFilesystem(const std::shared_ptr<TWKFileSystem>& fileSystem) {
  if (commandDelegate()) {
    // Looked up at each call: the transformer the host has when the URL is made.
    std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
    // Captures the plug-in weakly, because the plug-in owns the filesystem and the filesystem
    // keeps this function; a strong pointer would close a cycle and neither would be freed. If the
    // plug-in, delegate or transformer is gone, the URL comes back unchanged.
    fileSystem->setUrlTransformer([weakSelf](const twk::Url& url) {
      auto self = weakSelf.lock();
      auto delegate = self ? self->commandDelegate() : nullptr;
      auto transformer = delegate ? delegate->urlTransformer() : nullptr;
      return transformer ? transformer(url) : url;
    });
  }
  std::lock_guard lock(fileSystemsMutex_);
  fileSystems_.push_back(fileSystem);
}

// Returns a copy so that callers can loop, and call into the filesystems, without holding the
// mutex. The shared pointers keep each filesystem alive meanwhile.
std::vector<std::shared_ptr<TWKFileSystem>> TWKFile::fileSystems() const {
  std::lock_guard lock(fileSystemsMutex_);
  return fileSystems_;
}

// The first filesystem registered under a name wins; registration does not check for duplicates.
std::shared_ptr<TWKFileSystem> TWKFile::fileSystemByName(std::string_view name) const {
  for (const auto& fileSystem : fileSystems()) {
    if (fileSystem->name() == name) return fileSystem;
  }
  return nullptr;
}

std::shared_ptr<TWKFileSystem> TWKFile::filesystemForURL(const TWKFilesystemURL& url) const {
  if (!url.fileSystemName()) return nullptr;
  return fileSystemByName(*url.fileSystemName());
}

// Failures give a default-constructed URL instead of an error, so callers find out when they look
// up its filesystem.
TWKFilesystemURL TWKFile::fileSystemURLforArg(std::string_view argument) const {
  if (argument.rfind("file://", 0) != 0) return TWKFilesystemURL::fileSystemURLWithString(argument);
  auto url = twk::Url::parse(argument);
  if (!url) return TWKFilesystemURL();
  auto local = fileSystemURLforLocalPath(fileManager().resolvingSymlinksInPath(url->path()));
  return local ? *local : TWKFilesystemURL();
}

// Each candidate's full path is what remains below its root, so the shortest one belongs to the
// deepest root. For "/c/Documents/a.txt", a root at "/c/Documents" leaves "/a.txt" (6 characters),
// while "/" leaves all 18.
std::optional<TWKFilesystemURL> TWKFile::fileSystemURLforLocalPath(std::string_view path) const {
  const std::string normalized = TWKLocalFilesystem::normalizePath(path);
  std::optional<TWKFilesystemURL> best;
  for (const auto& fileSystem : fileSystems()) {
    auto url = fileSystem->URLforFilesystemPath(normalized);
    if (!url || !url->fullPath()) continue;
    // The strict "<" lets the earlier registration win a tie. In compatibility mode "persistent"
    // and "documents" share a root, and "persistent" is chosen.
    if (!best || url->fullPath()->size() < best->fullPath()->size()) best = std::move(url);
  }
  return best;
}

// If a filesystem of the right name gives no path, the search goes on to any later one with the
// same name.
std::optional<std::string> TWKFile::filesystemPathForURL(const TWKFilesystemURL& url) const {
  if (!url.fileSystemName()) return std::nullopt;
  for (const auto& fileSystem : fileSystems()) {
    if (fileSystem->name() != *url.fileSystemName()) continue;
    if (auto path = fileSystem->filesystemPathForURL(url)) return path;
  }
  return std::nullopt;
}

std::optional<Json> TWKFile::makeEntryForPath(const std::string& fullPath, std::string_view fileSystemName,
                                              bool isDirectory) const {
  auto fileSystem = fileSystemByName(fileSystemName);
  if (!fileSystem) return std::nullopt;
  return fileSystem->makeEntryForPath(fullPath, isDirectory);
}

std::optional<Json> TWKFile::makeEntryForLocalURL(const TWKFilesystemURL& url) const {
  auto fileSystem = filesystemForURL(url);
  if (!fileSystem) return std::nullopt;
  return fileSystem->makeEntryForLocalURL(url);
}

std::optional<Json> TWKFile::makeEntryForURL(const twk::Url& url) const {
  return makeEntryForLocalURL(fileSystemURLforArg(url.absoluteString()));
}

std::optional<Json> TWKFile::getDirectoryEntry(std::string_view path, bool isDirectory) const {
  auto url = fileSystemURLforLocalPath(path);
  if (!url) return std::nullopt;
  return makeEntryForPath(url->fullPath().value_or(""), url->fileSystemName().value_or(""), isDirectory);
}

std::optional<std::string> TWKFile::getMimeTypeFromPath(std::string_view path) {
  return TWKLocalFilesystem::getMimeTypeFromPath(path);
}

std::optional<std::uint64_t> TWKFile::checkFreeDiskSpace(std::string_view path) {
  return fileManager().freeSpaceForPath(path);
}

std::optional<std::string> TWKFile::encodePath(std::string_view text) {
  const std::string decoded = twk::percentDecode(text);
  if (!twk::isValidUTF8(decoded)) return std::nullopt;
  return twk::legacyURLEscape(decoded);
}
