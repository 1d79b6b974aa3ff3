#include "plugins/file/asset_library_filesystem.hpp"

#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/file_manager_handle.hpp"
#include "platform/foundation/log.hpp"
#include "platform/photos/photo_library_access.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/local_filesystem.hpp"
#include "plugins/file/path_components.hpp"

#include <algorithm>
#include <vector>

namespace {

// The upper limit for one piece, 786432 bytes; a shorter range gets a buffer of just its own
// length.
constexpr std::size_t kReadPieceSize = std::size_t{3} * 256 * 1024;
// Ends without a slash, so the part cut off behind it keeps its leading one, which the
// assets-library form needs.
constexpr std::string_view kTwkfileAssetsPrefix = "twkfile://localhost/assets-library";

// For operations the library does not offer: the page gets a sentence, not a file error code.
TWKPluginResult::Ptr unsupported(const char* sentence) {
  return TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusMalformedUrl, sentence);
}

TWKPluginResult::Ptr ioError(int code) { return twk::fileErrorResult(TWKCommandStatusIOError, code); }

constexpr const char* kAccessRefused = "The photo library may not be read: access was not allowed";

std::optional<twk::Url> assetLibraryURL(const TWKFilesystemURL& url) {
  if (!url.url()) return std::nullopt;
  if (url.url()->scheme() != "twkfile") return url.url();
  const std::string& text = url.url()->absoluteString();
  const std::string rest = text.size() > kTwkfileAssetsPrefix.size() ? text.substr(kTwkfileAssetsPrefix.size()) : "";
  return twk::Url::parse("assets-library:/" + rest);
}

twk::PhotoLibrary::Lookup lookUp(const twk::PhotoLibrary& library, const TWKFilesystemURL& url) {
  auto assetURL = assetLibraryURL(url);
  if (!assetURL) return {};
  auto lookup = library.assetForURL(*assetURL);
  if (lookup.failure) twk::log("Error: %@", *lookup.failure);
  return lookup;
}

// Runs `work` with whether the person lets the application read the library: at once
// when they have answered before, else off the main thread once they answered.
void withAccess(std::function<void(bool granted)> work) {
  if (auto known = twk::PhotoLibraryAccess::rememberedAnswer()) return work(*known);
  twk::PhotoLibraryAccess::ask([work = std::move(work)](bool granted) {
    twk::BackgroundQueue::shared().async([work, granted] { work(granted); });
  });
}

void streamAsset(const twk::PhotoLibrary& library, const TWKFilesystemURL& url, std::int64_t start, std::int64_t end,
                 TWKFileReadSink& sink) {
  auto lookup = lookUp(library, url);
  if (lookup.failure) return sink.finish(SECURITY_ERR);
  if (!lookup.asset) return sink.finish(NOT_FOUND_ERR);
  auto file = twk::FileHandle::forReadingAtPath(lookup.asset->path);
  if (!file) return sink.finish(NOT_FOUND_ERR);

  // A positive range reads end - start bytes; anything else the whole asset from start.
  const std::uint64_t size = lookup.asset->size;
  const std::uint64_t from = start > 0 ? static_cast<std::uint64_t>(start) : 0;
  std::int64_t span = 0;
  const bool positive = !__builtin_sub_overflow(end, start, &span) && span > 0;
  const std::uint64_t length = positive ? static_cast<std::uint64_t>(span) : size;
  const std::uint64_t to = from >= size ? from : from + std::min(length, size - from);
  sink.willReceive(to - from, lookup.asset->mimeType);

  std::vector<std::uint8_t> piece(static_cast<size_t>(std::min<std::uint64_t>(to - from, kReadPieceSize)));
  for (std::uint64_t offset = from; offset < to;) {
    const auto want = static_cast<size_t>(std::min<std::uint64_t>(to - offset, piece.size()));
    auto got = file->readAt(offset, std::span(piece).first(want));
    if (!got) return sink.finish(NOT_READABLE_ERR);
    if (got.value() == 0) break;
    if (!sink.receive(std::span<const std::uint8_t>(piece).first(got.value()))) return sink.finish(ABORT_ERR);
    offset += got.value();
  }
  sink.finish(0);
}

TWKPluginResult::Ptr describeAsset(const twk::PhotoLibrary& library, const TWKFilesystemURL& url) {
  auto lookup = lookUp(library, url);
  if (lookup.failure) return TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusIOError, *lookup.failure);
  if (!lookup.asset) return ioError(NOT_FOUND_ERR);
  const auto& asset = *lookup.asset;
  Json metadata{
      {"size", asset.size},
      {"fullPath", url.fullPath().value_or("")},
      {"name", asset.filename},
      {"type", TWKLocalFilesystem::getMimeTypeFromPath(asset.filename).value_or("application/octet-stream")},
  };
  if (asset.date) {
    metadata["lastModifiedDate"] = std::chrono::duration<double, std::milli>(asset.date->time_since_epoch()).count();
  }
  return TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK, metadata);
}

}  // namespace

// The library must not be null, since lookups use it without a check.
TWKAssetLibraryFilesystem::TWKAssetLibraryFilesystem(std::string name, std::shared_ptr<const twk::PhotoLibrary> library)
    : TWKFileSystem(std::move(name)), library_(std::move(library)) {}

std::optional<twk::Url> TWKAssetLibraryFilesystem::assetLibraryURLForLocalURL(const TWKFilesystemURL& url) const {
  return assetLibraryURL(url);
}

// MARK: entries

Json TWKAssetLibraryFilesystem::makeEntryForPath(const std::string& fullPath, bool isDirectory) {
  std::string entryPath = fullPath;
  if (isDirectory && (entryPath.empty() || entryPath.back() != '/')) entryPath += '/';
  const std::string text = "assets-library:/" + entryPath;
  auto url = twk::Url::parse(text);
  return Json{{"isFile", !isDirectory},   {"isDirectory", isDirectory},
              {"fullPath", entryPath},    {"name", twk::lastPathComponent(fullPath)},
              {"filesystemName", name()}, {"nativeURL", url ? transformedURL(*url).absoluteString() : text}};
}

// The library is not asked, so a URL with an unknown id gets an entry too; its absence shows when
// it is read or described.
std::optional<Json> TWKAssetLibraryFilesystem::makeEntryForLocalURL(const TWKFilesystemURL& url) {
  return makeEntryForPath(url.fullPath().value_or(""), false);
}

TWKPluginResult::Ptr TWKAssetLibraryFilesystem::entryForLocalURI(const TWKFilesystemURL& url) {
  // Dereferenced without a check, which holds because makeEntryForLocalURL above returns a value
  // for every URL.
  return TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK, *makeEntryForLocalURL(url));
}

std::optional<std::string> TWKAssetLibraryFilesystem::filesystemPathForURL(const TWKFilesystemURL& url) {
  std::string path =
      url.url() && url.url()->scheme() == "assets-library" ? url.url()->path() : url.fullPath().value_or("");
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// MARK: refusals

TWKPluginResult::Ptr TWKAssetLibraryFilesystem::getFileForURL(const TWKFilesystemURL&,
                                                              const std::optional<std::string>&, const Json&) {
  return unsupported("getFile not supported for assets-library URLs.");
}

TWKPluginResult::Ptr TWKAssetLibraryFilesystem::getParentForURL(const TWKFilesystemURL&) {
  return ioError(NOT_READABLE_ERR);
}

TWKPluginResult::Ptr TWKAssetLibraryFilesystem::setMetadataForURL(const TWKFilesystemURL&, const Json&) {
  return TWKPluginResult::resultWithStatus(TWKCommandStatusError);
}

TWKPluginResult::Ptr TWKAssetLibraryFilesystem::removeFileAtURL(const TWKFilesystemURL&) {
  return ioError(INVALID_MODIFICATION_ERR);
}

TWKPluginResult::Ptr TWKAssetLibraryFilesystem::recursiveRemoveFileAtURL(const TWKFilesystemURL&) {
  return unsupported("removeRecursively not supported for assets-library URLs.");
}

TWKPluginResult::Ptr TWKAssetLibraryFilesystem::readEntriesAtURL(const TWKFilesystemURL&) {
  return unsupported("readEntries not supported for assets-library URLs.");
}

TWKPluginResult::Ptr TWKAssetLibraryFilesystem::truncateFileAtURL(const TWKFilesystemURL&, std::uint64_t) {
  return ioError(NO_MODIFICATION_ALLOWED_ERR);
}

TWKPluginResult::Ptr TWKAssetLibraryFilesystem::writeToFileAtURL(const TWKFilesystemURL&, std::span<const std::uint8_t>,
                                                                 bool) {
  return ioError(NO_MODIFICATION_ALLOWED_ERR);
}

// Reached when the library is the destination, and refused for copy and move alike. The callback
// runs before this returns.
void TWKAssetLibraryFilesystem::copyFileToURL(const TWKFilesystemURL&, const std::string&,
                                              const std::shared_ptr<TWKFileSystem>&, const TWKFilesystemURL&, bool,
                                              ResultCallback callback) {
  callback(ioError(INVALID_MODIFICATION_ERR));
}

// MARK: reading and metadata

void TWKAssetLibraryFilesystem::streamFileAtURL(const TWKFilesystemURL& url, std::int64_t start, std::int64_t end,
                                                std::shared_ptr<TWKFileReadSink> sink) {
  withAccess([library = library_, url, start, end, sink = std::move(sink)](bool granted) {
    if (granted) return streamAsset(*library, url, start, end, *sink);
    twk::log("Error: %@", kAccessRefused);
    sink->finish(SECURITY_ERR);
  });
}

void TWKAssetLibraryFilesystem::getFileMetadataForURL(const TWKFilesystemURL& url, ResultCallback callback) {
  withAccess([library = library_, url, callback = std::move(callback)](bool granted) {
    callback(granted ? describeAsset(*library, url)
                     : TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusIOError, kAccessRefused));
  });
}
