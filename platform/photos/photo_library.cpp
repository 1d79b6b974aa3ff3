#include "platform/photos/photo_library.hpp"

#include "platform/foundation/type_registry.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace twk {

namespace {

// Takes what follows the last dot: "a.tar.gz" gives "gz". A leading dot marks a hidden name, not
// an extension, so ".jpg" gives an empty string, as does a name without a dot.
std::string extensionOf(std::string_view filename) {
  const size_t dot = filename.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string() : std::string(filename.substr(dot + 1));
}

bool isPictureOrVideo(const std::optional<std::string>& mimeType) {
  return mimeType && (mimeType->rfind("image/", 0) == 0 || mimeType->rfind("video/", 0) == 0);
}

// Returns the first item with this name that has an equals sign, decoded; "id=" gives an empty
// value, while a bare "id" is passed over. Names are compared without decoding.
std::optional<std::string> queryItem(const Url& url, std::string_view name) {
  if (!url.query()) return std::nullopt;
  std::string_view query = *url.query();
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    const size_t equals = item.find('=');
    if (item.substr(0, equals) == name && equals != std::string_view::npos) {
      return percentDecode(item.substr(equals + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

}  // namespace

// The extension appears twice, in upper case: photo_001.jpg gives asset.JPG and ext=JPG. It is
// escaped because a file name may hold characters that have a meaning in a URL; the identifier
// needs no escaping, being hexadecimal digits and hyphens.
Url PhotoAsset::url() const {
  std::string extension = extensionOf(filename);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  const std::string escaped = percentEncode(extension, "");
  return *Url::parse("assets-library://asset/asset." + escaped + "?id=" + identifier + "&ext=" + escaped);
}

// An empty environment variable counts as unset. GLib returns null when the user has no pictures
// directory configured, hence the last fallback below the home directory.
std::string PhotoLibrary::defaultDirectory() {
  if (const char* configured = std::getenv("XDG_PICTURES_DIR"); configured && *configured) return configured;
  if (const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES)) return pictures;
  return std::string(g_get_home_dir()) + "/Pictures";
}

std::string PhotoLibrary::identifierForRelativePath(std::string_view relativePath) const {
  g_autofree gchar* digest = g_compute_hmac_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(identifierKey().data()), identifierKey().size(),
      reinterpret_cast<const guchar*>(relativePath.data()), relativePath.size());
  std::string hex(digest, 32);
  std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return std::toupper(c); });
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

PhotoLibrary::PhotoLibrary(std::string directory, std::string identifierKey)
    : PhotoLibrary(std::move(directory), [identifierKey = std::move(identifierKey)] { return identifierKey; }) {}

PhotoLibrary::PhotoLibrary(std::string directory, std::function<std::string()> identifierKey)
    : directory_(std::move(directory)), identifierKeySource_(std::move(identifierKey)) {
  while (directory_.size() > 1 && directory_.back() == '/') directory_.pop_back();
}

const std::string& PhotoLibrary::identifierKey() const {
  std::call_once(identifierKeyMade_, [this] { identifierKey_ = identifierKeySource_(); });
  return identifierKey_;
}

std::optional<PhotoAsset> PhotoLibrary::assetAtRelativePath(const std::string& relativePath) const {
  PhotoAsset asset;
  asset.path = directory_ + "/" + relativePath;
  struct stat info;
  // stat follows links, so a link to a regular file counts as an asset. A file that has vanished
  // since the scan gives no asset, which callers rely on.
  if (::stat(asset.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  asset.identifier = identifierForRelativePath(relativePath);
  asset.filename = fs::path(relativePath).filename().string();
  asset.size = static_cast<std::uint64_t>(info.st_size);
  asset.date = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  asset.mimeType = mimeTypeForExtension(extensionOf(asset.filename));
  return asset;
}

std::optional<std::string> PhotoLibrary::scan() const {
  std::error_code error;
  // Subdirectories the walk may not enter are passed over; only the library's own
  // directory being unreadable refuses access. Links to directories are not followed,
  // so the walk stays inside the library.
  fs::recursive_directory_iterator walk(directory_, fs::directory_options::skip_permission_denied, error);
  std::map<std::string, std::string> found;
  // A directory that does not exist yet counts as an empty library, not as a failure.
  if (error && error != std::errc::no_such_file_or_directory) {
    return "The photo library at " + directory_ + " cannot be read: " + error.message();
  }
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    const std::string name = walk->path().filename().string();
    if (name.front() == '.') {
      // A hidden directory is skipped with everything below it, so .thumbnails/a.jpg is not
      // listed.
      if (walk->is_directory(error)) walk.disable_recursion_pending();
      continue;
    }
    if (!walk->is_regular_file(error) || !isPictureOrVideo(mimeTypeForExtension(extensionOf(name)))) continue;
    const std::string relative = walk->path().lexically_relative(directory_).string();
    found.emplace(identifierForRelativePath(relative), relative);
  }
  // The walk fills a local map without the lock, so a slow disk does not hold up lookups; only the
  // exchange is guarded. A refused scan returns earlier and leaves the previous map in place.
  std::lock_guard lock(mutex_);
  relativePathsByIdentifier_ = std::move(found);
  return std::nullopt;
}

PhotoLibrary::Listing PhotoLibrary::allAssets() const {
  Listing listing;
  if ((listing.failure = scan())) return listing;
  std::vector<std::string> relativePaths;
  {
    std::lock_guard lock(mutex_);
    // Paths are copied under the lock and examined after it is released, since scan() and building
    // the assets must not run while it is held.
    for (const auto& [identifier, relative] : relativePathsByIdentifier_) relativePaths.push_back(relative);
  }
  // The map is ordered by identifier, which is a hash, so sorting gives a useful and stable order
  // by path.
  std::sort(relativePaths.begin(), relativePaths.end());
  for (const auto& relative : relativePaths) {
    if (auto asset = assetAtRelativePath(relative)) listing.assets.push_back(std::move(*asset));
  }
  return listing;
}

// A missing id or an unknown asset gives an empty result without a failure; a failure is set only
// when the library cannot be read.
PhotoLibrary::Lookup PhotoLibrary::assetForURL(const Url& url) const {
  Lookup lookup;
  const auto identifier = queryItem(url, "id");
  if (!identifier) return lookup;
  // Returns a copy of the path, because another thread's scan may replace the map once the lock is
  // released.
  const auto remembered = [&]() -> std::optional<std::string> {
    std::lock_guard lock(mutex_);
    auto it = relativePathsByIdentifier_.find(*identifier);
    return it == relativePathsByIdentifier_.end() ? std::nullopt : std::optional(it->second);
  };
  if (auto relative = remembered()) {
    if ((lookup.asset = assetAtRelativePath(*relative))) return lookup;
  }
  // Unknown or moved: look again.
  if ((lookup.failure = scan())) return lookup;
  if (auto relative = remembered()) lookup.asset = assetAtRelativePath(*relative);
  return lookup;
}

PhotoLibrary::Added PhotoLibrary::addPicture(const std::string& directory, std::string_view bytes,
                                             std::string_view extension) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return {std::nullopt, error.message()};
  for (int number = 1; number < 1000000; ++number) {
    char name[64];
    std::snprintf(name, sizeof name, "photo_%03d.%.*s", number, static_cast<int>(extension.size()), extension.data());
    const std::string path = directory + "/" + name;
    // Made only when nothing is there: a file of the user's, or one added meanwhile, stays.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (file < 0 && errno == EEXIST) continue;
    if (file < 0) return {std::nullopt, std::strerror(errno)};
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const ssize_t written = write(file, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        const std::string failure = std::strerror(written < 0 ? errno : ENOSPC);
        close(file);
        unlink(path.c_str());
        return {std::nullopt, failure};
      }
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (close(file) != 0) {
      const std::string failure = std::strerror(errno);
      unlink(path.c_str());
      return {std::nullopt, failure};
    }
    return {path, std::nullopt};
  }
  return {std::nullopt, "no free name"};
}

}  // namespace twk
