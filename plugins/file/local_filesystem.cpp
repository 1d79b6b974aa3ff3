#include "plugins/file/local_filesystem.hpp"

#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/file_manager_atomic_writer.hpp"
#include "platform/foundation/file_manager_beneath.hpp"
#include "platform/foundation/file_manager_handle.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/type_registry.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/path_components.hpp"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <vector>

namespace {

constexpr std::size_t kReadPieceSize = std::size_t{3} * 256 * 1024;  // a multiple of 3 keeps Base64 pieces whole
constexpr const char* kBackupKey = "com.apple.MobileBackup";

twk::FileManager& fileManager() { return twk::FileManager::defaultManager(); }

using LastLink = twk::ItemBeneath::LastLink;
using Kind = twk::ItemBeneath::Kind;

TWKPluginResult::Ptr ioError(int code) { return twk::fileErrorResult(TWKCommandStatusIOError, code); }

bool optionIsSet(const Json& options, const std::string& key) {
  if (!TWKLocalFilesystem::valueForKeyIsNumber(options, key)) return false;
  const Json& value = options[key];
  return value.is_boolean() ? value.get<bool>() : value.get<double>() != 0;
}

int copyErrorCode(const twk::FileError& error) {
  switch (error.code) {
    case twk::FileErrorReadUnknown:
    case twk::FileErrorReadTooLarge: return NOT_READABLE_ERR;
    case twk::FileErrorWriteOutOfSpace: return QUOTA_EXCEEDED_ERR;
    case twk::FileErrorWriteNoPermission: return NO_MODIFICATION_ALLOWED_ERR;
    default: return INVALID_MODIFICATION_ERR;
  }
}

bool directoryHasEntries(const std::string& path) {
  auto names = fileManager().contentsOfDirectoryAtPath(path);
  return names && !names->empty();
}

// Streams a read into a file that takes its place whole, or not at all.
class AtomicCopySink : public TWKFileReadSink {
 public:
  using Done = std::function<void(int errorCode)>;
  AtomicCopySink(twk::ItemBeneath destination, Done done)
      : destination_(std::move(destination)), done_(std::move(done)) {}

  void willReceive(std::uint64_t, const std::optional<std::string>&) override {
    auto writer = twk::AtomicFileWriter::toPath(destination_.path());
    if (writer) writer_.emplace(std::move(writer.value()));
  }
  bool receive(std::span<const std::uint8_t> bytes) override {
    if (writer_ && writer_->write(bytes)) return true;
    writer_.reset();
    return false;
  }
  // A read that never opened, or failed on the way, answers its own code; a write that
  // failed (the read was stopped for it) or a copy that cannot be put in place, ABORT_ERR.
  void finish(int errorCode) override {
    if (!writer_) return done_(errorCode != 0 ? errorCode : ABORT_ERR);
    if (errorCode != 0) return done_(errorCode);
    done_(writer_->commit() ? 0 : ABORT_ERR);
  }

 private:
  twk::ItemBeneath destination_;  // holds the destination's folder open until the copy is done
  Done done_;
  std::optional<twk::AtomicFileWriter> writer_;
};

}  // namespace

TWKLocalFilesystem::TWKLocalFilesystem(std::string name, std::string root, Access access)
    : TWKFileSystem(std::move(name)), access_(access) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  fsRoot_ = std::move(root);
}

// MARK: paths

std::string TWKLocalFilesystem::normalizePath(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  const bool trailingSlash = path.size() > 1 && path.back() == '/';
  std::vector<std::string_view> components;
  size_t position = 0;
  while (position < path.size()) {
    size_t slash = path.find('/', position);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view component = path.substr(position, slash - position);
    if (component == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    position = slash + 1;
  }
  std::string normalized = absolute ? "/" : "";
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) normalized += '/';
    normalized += components[i];
  }
  if (trailingSlash && !components.empty()) normalized += '/';
  return normalized;
}

std::string TWKLocalFilesystem::filesystemPathForFullPath(std::string_view fullPath) const {
  std::string inside = normalizePath("/" + twk::strippingQuery(fullPath));
  std::string path = fsRoot_ == "/" ? inside : fsRoot_ + inside;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::optional<std::string> TWKLocalFilesystem::fullPathForFileSystemPath(std::string_view path) const {
  if (!twk::pathIsInside(path, fsRoot_)) return std::nullopt;
  if (fsRoot_ == "/") return std::string(path);
  return std::string(path.substr(fsRoot_.size()));
}

TWKFilesystemURL TWKLocalFilesystem::URLforFullPath(std::string_view fullPath) const {
  return twk::filesystemURLForFullPath(name(), fullPath);
}

std::optional<std::string> TWKLocalFilesystem::filesystemPathForURL(const TWKFilesystemURL& url) {
  return filesystemPathForFullPath(url.fullPath().value_or(""));
}

std::optional<TWKFilesystemURL> TWKLocalFilesystem::URLforFilesystemPath(const std::string& path) {
  auto fullPath = fullPathForFileSystemPath(path);
  if (!fullPath) return std::nullopt;
  return URLforFullPath(*fullPath);
}

twk::FileResult<twk::ItemBeneath> TWKLocalFilesystem::locate(std::string_view fullPath, LastLink lastLink,
                                                             twk::FileAccess access) const {
  return twk::ItemBeneath::locate(fsRoot_, normalizePath("/" + twk::strippingQuery(fullPath)), lastLink, access);
}

bool TWKLocalFilesystem::isDirectoryBeneathRoot(std::string_view fullPath) const {
  auto item = locate(fullPath, LastLink::Follow, twk::FileAccess::Reading);
  return item && item->isDirectory();
}

// MARK: entries

Json TWKLocalFilesystem::makeEntryForPath(const std::string& fullPath, bool isDirectory) {
  std::string entryPath = fullPath;
  const std::string entryName = twk::lastPathComponent(twk::strippingQuery(fullPath));
  if (isDirectory && (entryPath.empty() || entryPath.back() != '/')) entryPath += '/';
  const std::string pathOnDisk = filesystemPathForFullPath(entryPath);
  const twk::Url nativeURL = transformedURL(twk::Url::fileURLWithPath(pathOnDisk, isDirectoryBeneathRoot(entryPath)));
  return Json{{"isFile", !isDirectory}, {"isDirectory", isDirectory}, {"fullPath", entryPath},
              {"name", entryName},      {"filesystemName", name()},   {"nativeURL", nativeURL.absoluteString()}};
}

std::optional<Json> TWKLocalFilesystem::makeEntryForLocalURL(const TWKFilesystemURL& url) {
  const std::string fullPath = url.fullPath().value_or("");
  auto item = locate(fullPath, LastLink::Follow, twk::FileAccess::Reading);
  if (!item || !item->exists()) return std::nullopt;
  return makeEntryForPath(fullPath, item->isDirectory());
}

TWKPluginResult::Ptr TWKLocalFilesystem::entryForLocalURI(const TWKFilesystemURL& url) {
  auto entry = makeEntryForLocalURL(url);
  if (!entry) return ioError(NOT_FOUND_ERR);
  return TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK, *entry);
}

TWKPluginResult::Ptr TWKLocalFilesystem::getFileForURL(const TWKFilesystemURL& url,
                                                       const std::optional<std::string>& requestedPath,
                                                       const Json& options) {
  const bool create = optionIsSet(options, "create");
  const bool exclusive = optionIsSet(options, "exclusive");
  const bool wantDirectory = optionIsSet(options, "getDir");

  if (!requestedPath || requestedPath->find(':') != std::string::npos) return ioError(ENCODING_ERR);

  const std::string combined =
      normalizePath(twk::appendingPathComponent(twk::strippingQuery(url.fullPath().value_or("")), *requestedPath));
  const TWKFilesystemURL requestedURL = URLforFullPath(combined);
  if (!requestedURL.fullPath()) return ioError(ENCODING_ERR);
  const std::string fullPath = *requestedURL.fullPath();
  // A path that leads out of the root names nothing this filesystem can see or create.
  auto item = locate(fullPath, LastLink::Follow, create ? twk::FileAccess::Writing : twk::FileAccess::Reading);
  const bool exists = item && item->exists();
  const bool isDirectory = exists && item->isDirectory();

  if (exists && !create && isDirectory != wantDirectory) return ioError(TYPE_MISMATCH_ERR);
  if (!exists && !create) return ioError(NOT_FOUND_ERR);
  if (exists && create && exclusive) return ioError(PATH_EXISTS_ERR);
  if (create && !exists) {
    if (isReadOnly()) return ioError(ABORT_ERR);
    if (!item) {
      if (wantDirectory) twk::log("error creating directory: %@", item.error().description);
      return ioError(ABORT_ERR);
    }
    const std::string& path = item->path();
    if (wantDirectory) {
      if (auto created = fileManager().createDirectoryAtPath(path, false); !created) {
        twk::log("error creating directory: %@", created.error().description);
        return ioError(ABORT_ERR);
      }
    } else if (!fileManager().createFileAtPath(path)) {
      return ioError(ABORT_ERR);
    }
  }
  return TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK,
                                                              makeEntryForPath(fullPath, wantDirectory));
}

TWKPluginResult::Ptr TWKLocalFilesystem::getParentForURL(const TWKFilesystemURL& url) {
  const std::string fullPath = twk::strippingQuery(url.fullPath().value_or(""));
  std::string parent = fullPath.empty() ? fullPath : twk::deletingLastPathComponent(fullPath);
  if (parent == "/") parent.clear();
  auto item = locate(parent, LastLink::Follow, twk::FileAccess::Reading);
  if (!item || !item->exists()) return ioError(NOT_FOUND_ERR);
  return TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK,
                                                              makeEntryForPath(parent, item->isDirectory()));
}

// MARK: metadata

bool TWKLocalFilesystem::valueForKeyIsNumber(const Json& dictionary, const std::string& key) {
  if (!dictionary.is_object()) return false;
  auto value = dictionary.find(key);
  return value != dictionary.end() && (value->is_number() || value->is_boolean());
}

TWKPluginResult::Ptr TWKLocalFilesystem::setMetadataForURL(const TWKFilesystemURL& url, const Json& metadata) {
  if (!valueForKeyIsNumber(metadata, kBackupKey)) return TWKPluginResult::resultWithStatus(TWKCommandStatusError);
  if (isReadOnly()) return TWKPluginResult::resultWithStatus(TWKCommandStatusError);
  const bool excluded = optionIsSet(metadata, kBackupKey);
  auto item = locate(url.fullPath().value_or(""), LastLink::Follow, twk::FileAccess::Writing);
  if (!item || !fileManager().setExcludedFromBackup(item->path(), excluded)) {
    return TWKPluginResult::resultWithStatus(TWKCommandStatusError);
  }
  return TWKPluginResult::resultWithStatus(TWKCommandStatusOK);
}

void TWKLocalFilesystem::getFileMetadataForURL(const TWKFilesystemURL& url, ResultCallback callback) {
  const std::string path = *filesystemPathForURL(url);
  auto item = locate(url.fullPath().value_or(""), LastLink::Follow, twk::FileAccess::Reading);
  auto attributes =
      item ? fileManager().attributesOfItemAtPath(item->path()) : twk::FileResult<twk::FileAttributes>(item.error());
  if (!attributes) {
    twk::log("error getting metadata: %@", attributes.error().description);
    const int code = attributes.error().code;
    const bool missing = code == twk::FileErrorNoSuchFile || code == twk::FileErrorReadNoSuchFile;
    callback(twk::fileErrorResult(TWKCommandStatusError, missing ? NOT_FOUND_ERR : ABORT_ERR));
    return;
  }
  Json metadata{
      {"fullPath", url.fullPath().value_or("")},
      {"type", mimeTypeForFileAtPath(item->path()).value_or("application/octet-stream")},
      {"name", twk::lastPathComponent(path)},
      {"size", attributes->type == twk::FileAttributes::Type::Regular ? attributes->size : std::uint64_t{0}},
  };
  if (attributes->modificationDate) {
    metadata["lastModifiedDate"] =
        std::chrono::duration<double, std::milli>(attributes->modificationDate->time_since_epoch()).count();
  }
  callback(TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK, metadata));
}

// MARK: removal and listing

TWKPluginResult::Ptr TWKLocalFilesystem::removeFileAtURL(const TWKFilesystemURL& url) {
  if (isReadOnly()) return ioError(NO_MODIFICATION_ALLOWED_ERR);
  const std::string fullPath = url.fullPath().value_or("");
  // A link is removed as a link: what it points to stays.
  auto item = locate(fullPath, LastLink::Keep, twk::FileAccess::Writing);
  if (item && !item->exists()) return ioError(NOT_FOUND_ERR);
  if (item && item->isDirectory() && directoryHasEntries(item->path())) return ioError(INVALID_MODIFICATION_ERR);
  return removeItem(item, filesystemPathForFullPath(fullPath));
}

TWKPluginResult::Ptr TWKLocalFilesystem::recursiveRemoveFileAtURL(const TWKFilesystemURL& url) {
  return doRemove(*filesystemPathForURL(url));
}

TWKPluginResult::Ptr TWKLocalFilesystem::doRemove(const std::string& path) {
  if (isReadOnly()) return ioError(NO_MODIFICATION_ALLOWED_ERR);
  auto fullPath = fullPathForFileSystemPath(path);
  if (!fullPath) return ioError(NO_MODIFICATION_ALLOWED_ERR);
  return removeItem(locate(*fullPath, LastLink::Keep, twk::FileAccess::Writing), path);
}

TWKPluginResult::Ptr TWKLocalFilesystem::removeItem(const twk::FileResult<twk::ItemBeneath>& item,
                                                    const std::string& path) {
  try {
    auto removed = item ? fileManager().removeItemAtPath(item->path()) : twk::FileResult<>(item.error());
    if (!removed) {
      const twk::FileError& failure = removed.error();
      twk::log("error removing filesystem entry at %@: %@", path, failure.description);
      if (failure.code == twk::FileErrorNoSuchFile) return ioError(NOT_FOUND_ERR);
      if (failure.code == twk::FileErrorWriteNoPermission) return ioError(NO_MODIFICATION_ALLOWED_ERR);
      return ioError(ABORT_ERR);
    }
  } catch (const std::exception&) {
    return twk::fileErrorResult(TWKCommandStatusError, SYNTAX_ERR);
  }
  return TWKPluginResult::resultWithStatus(TWKCommandStatusOK);
}

TWKPluginResult::Ptr TWKLocalFilesystem::readEntriesAtURL(const TWKFilesystemURL& url) {
  const std::string path = *filesystemPathForURL(url);
  auto item = locate(url.fullPath().value_or(""), LastLink::Follow, twk::FileAccess::Reading);
  if (!item) return ioError(NOT_FOUND_ERR);
  auto names = fileManager().contentsOfDirectoryAtPath(item->path());
  if (!names) return ioError(NOT_FOUND_ERR);
  Json entries = Json::array();
  for (const auto& childName : names.value()) {
    const auto fullPath = fullPathForFileSystemPath(twk::appendingPathComponent(path, childName));
    if (fullPath) entries.push_back(makeEntryForPath(*fullPath, isDirectoryBeneathRoot(*fullPath)));
  }
  return TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, entries);
}

// MARK: writing

std::uint64_t TWKLocalFilesystem::truncateFile(const std::string& path, std::uint64_t position) {
  auto file = twk::FileHandle::forUpdatingAtPath(path);
  if (!file) return 0;
  // A length the disk refuses (beyond what a file can hold) leaves the file as it was;
  // the answer is the length it has.
  std::ignore = file->truncateAtOffset(position);
  auto length = file->length();
  std::ignore = file->synchronize();  // the answer is the length, whether or not it reached the disk yet
  return length ? length.value() : 0;
}

TWKPluginResult::Ptr TWKLocalFilesystem::truncateFileAtURL(const TWKFilesystemURL& url, std::uint64_t position) {
  // The answer of a file that cannot be opened, 0, would read as a file cut to nothing:
  // the bundle refuses as the photo library does.
  if (isReadOnly()) return ioError(NO_MODIFICATION_ALLOWED_ERR);
  auto item = locate(url.fullPath().value_or(""), LastLink::Follow, twk::FileAccess::Writing);
  return TWKPluginResult::resultWithStatusMessageAsNSUInteger(TWKCommandStatusOK,
                                                              item ? truncateFile(item->path(), position) : 0);
}

TWKPluginResult::Ptr TWKLocalFilesystem::writeToFileAtURL(const TWKFilesystemURL& url,
                                                          std::span<const std::uint8_t> data, bool append) {
  if (data.empty()) return TWKPluginResult::resultWithStatusMessageAsDouble(TWKCommandStatusOK, 0);
  const auto refused = [] { return twk::fileErrorResult(TWKCommandStatusError, INVALID_MODIFICATION_ERR); };
  if (isReadOnly()) return refused();
  auto item = locate(url.fullPath().value_or(""), LastLink::Follow, twk::FileAccess::Writing);
  // Only a regular file takes bytes: a folder, a pipe or a device is left alone.
  if (!item || (item->exists() && item->kind() != Kind::Regular)) return refused();
  const std::string& path = item->path();
  if (append) {
    auto file = twk::FileHandle::forAppendingAtPath(path);
    if (!file) return refused();
    auto lengthBefore = file->length();
    if (!lengthBefore) return refused();
    if (!file->write(data)) {
      // Nothing half-written stays behind: the file goes back to what it was.
      std::ignore = file->truncateAtOffset(lengthBefore.value());  // the write's failure is what the page hears
      return refused();
    }
  } else {
    auto writer = twk::AtomicFileWriter::toPath(path);
    if (!writer || !writer->write(data) || !writer->commit()) return refused();
  }
  return TWKPluginResult::resultWithStatusMessageAsNSUInteger(TWKCommandStatusOK, data.size());
}

// MARK: copy and move

bool TWKLocalFilesystem::canCopyMoveSrc(const std::string& source, const std::string& destination) {
  if (destination.find(source) == std::string::npos) return true;
  // A separator after the source's text means the destination lies inside a directory
  // whose name starts with the source's: the source itself or a sibling that extends it.
  if (source.empty() || destination.size() < 2) return true;
  const size_t from = source.size() - 1;
  const size_t last = destination.size() - 1;
  for (size_t i = from; i < last; ++i) {
    if (destination[i] == '/') return false;
  }
  return true;
}

void TWKLocalFilesystem::copyFileToURL(const TWKFilesystemURL& destinationDirectory, const std::string& newName,
                                       const std::shared_ptr<TWKFileSystem>& sourceFileSystem,
                                       const TWKFilesystemURL& sourceURL, bool copy, ResultCallback callback) {
  const auto refuse = [&callback](int code) { callback(ioError(code)); };
  auto localSource = std::dynamic_pointer_cast<TWKLocalFilesystem>(sourceFileSystem);
  // Copying in changes the destination; moving out removes from the source.
  if (isReadOnly() || (!copy && localSource && localSource->isReadOnly())) return refuse(NO_MODIFICATION_ALLOWED_ERR);
  auto destination = locate(destinationDirectory.fullPath().value_or(""), LastLink::Follow, twk::FileAccess::Writing);
  if (!destination || !destination->exists()) return refuse(NOT_FOUND_ERR);

  const std::string newFullPath = normalizePath(
      "/" + twk::appendingPathComponent(twk::strippingQuery(destinationDirectory.fullPath().value_or("")), newName));
  const std::string newPath = filesystemPathForFullPath(newFullPath);
  // A link at the new path is what a copy finds in its way or a move replaces.
  auto target = locate(newFullPath, LastLink::Keep, twk::FileAccess::Writing);
  if (!target) return refuse(copyErrorCode(target.error()));
  const bool newExists = target->exists();
  const bool newIsDirectory = target->isDirectory();

  if (!localSource) {
    return copyFromOtherFileSystem(sourceFileSystem, sourceURL, std::move(target.value()), newFullPath,
                                   std::move(callback));
  }

  const std::string sourcePath = *localSource->filesystemPathForURL(sourceURL);
  // A copy takes what a link points to, a move takes the link itself.
  auto source = localSource->locate(sourceURL.fullPath().value_or(""), copy ? LastLink::Follow : LastLink::Keep,
                                    copy ? twk::FileAccess::Reading : twk::FileAccess::Writing);
  if (!source || !source->exists()) return refuse(NOT_FOUND_ERR);
  const bool sourceIsDirectory = source->isDirectory();
  if (newPath == sourcePath) return refuse(INVALID_MODIFICATION_ERR);
  if (sourceIsDirectory && newExists && !newIsDirectory) return refuse(INVALID_MODIFICATION_ERR);

  twk::FileResult<> done;
  if (copy) {
    if (sourceIsDirectory && !canCopyMoveSrc(sourcePath, newPath)) return refuse(INVALID_MODIFICATION_ERR);
    if (newExists) return refuse(PATH_EXISTS_ERR);
    done = fileManager().copyItemAtPath(source->path(), target->path());
  } else {
    // Moving a filesystem's root would take the whole filesystem away, as removing it would.
    if (sourcePath == localSource->fsRoot()) return refuse(NO_MODIFICATION_ALLOWED_ERR);
    if (!sourceIsDirectory && newExists && newIsDirectory) return refuse(INVALID_MODIFICATION_ERR);
    if (sourceIsDirectory && !canCopyMoveSrc(sourcePath, newPath)) return refuse(INVALID_MODIFICATION_ERR);
    if (newExists && newIsDirectory && directoryHasEntries(target->path())) return refuse(INVALID_MODIFICATION_ERR);
    // A file or an empty directory at the new path is replaced by the move itself, so a
    // failed move keeps it.
    done = fileManager().moveItemAtPath(source->path(), target->path());
  }
  if (!done) return refuse(copyErrorCode(done.error()));
  callback(TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK,
                                                                makeEntryForPath(newFullPath, sourceIsDirectory)));
}

void TWKLocalFilesystem::copyFromOtherFileSystem(const std::shared_ptr<TWKFileSystem>& sourceFileSystem,
                                                 const TWKFilesystemURL& sourceURL, twk::ItemBeneath target,
                                                 const std::string& newFullPath, ResultCallback callback) {
  // The source may answer later, from another thread: the filesystem stays alive for it.
  auto self = std::static_pointer_cast<TWKLocalFilesystem>(shared_from_this());
  auto done = [self, newFullPath, callback = std::move(callback)](int errorCode) {
    if (errorCode != 0) {
      callback(ioError(errorCode));
    } else {
      callback(TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK,
                                                                    self->makeEntryForPath(newFullPath, false)));
    }
  };
  sourceFileSystem->streamFileAtURL(sourceURL, 0, -1,
                                    std::make_shared<AtomicCopySink>(std::move(target), std::move(done)));
}

// MARK: reading

void TWKLocalFilesystem::streamFileAtURL(const TWKFilesystemURL& url, std::int64_t start, std::int64_t end,
                                         std::shared_ptr<TWKFileReadSink> sink) {
  const std::string path = *filesystemPathForURL(url);
  auto item = locate(url.fullPath().value_or(""), LastLink::Follow, twk::FileAccess::Reading);
  auto file = item ? twk::FileHandle::forReadingAtPath(item->path()) : twk::FileResult<twk::FileHandle>(item.error());
  auto length = file ? file->length() : twk::FileResult<std::uint64_t>(file.error());
  if (!length) return sink->finish(NOT_FOUND_ERR);

  const std::uint64_t size = length.value();
  const std::uint64_t from = std::min<std::uint64_t>(start > 0 ? static_cast<std::uint64_t>(start) : 0, size);
  const std::uint64_t to = end < 0 ? size : std::clamp<std::uint64_t>(static_cast<std::uint64_t>(end), from, size);
  sink->willReceive(to - from, getMimeTypeFromPath(path).value_or("*/*"));
  if (sink->takesFiles()) {
    sink->receiveFile(std::move(file.value()), from, to - from);
    return sink->finish(0);
  }

  std::vector<std::uint8_t> piece(static_cast<size_t>(std::min<std::uint64_t>(to - from, kReadPieceSize)));
  for (std::uint64_t offset = from; offset < to;) {
    const auto want = static_cast<size_t>(std::min<std::uint64_t>(to - offset, piece.size()));
    auto got = file->readAt(offset, std::span(piece).first(want));
    if (!got) return sink->finish(NOT_READABLE_ERR);
    if (got.value() == 0) break;  // the file became shorter meanwhile
    if (!sink->receive(std::span<const std::uint8_t>(piece).first(got.value()))) return sink->finish(ABORT_ERR);
    offset += got.value();
  }
  sink->finish(0);
}

// MARK: types

std::optional<std::string> TWKLocalFilesystem::mimeTypeForFileAtPath(const std::string& path) const {
  if (!fileManager().fileExistsAtPath(path)) return std::nullopt;
  return twk::mimeTypeForExtension(twk::pathExtension(path)).value_or("application/octet-stream");
}

std::optional<std::string> TWKLocalFilesystem::getMimeTypeFromPath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  const std::string extension = twk::pathExtension(path);
  if (auto type = twk::mimeTypeForExtension(extension)) return type;
  if (twk::lowercase(extension) == "m4a") return "audio/mp4";
  if (extension.find("wav") != std::string::npos) return "audio/wav";
  if (extension.find("css") != std::string::npos) return "text/css";
  return std::nullopt;
}
