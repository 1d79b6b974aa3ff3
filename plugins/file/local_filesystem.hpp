#pragma once
// A filesystem over one directory on disk (its root). The temporary and persistent
// filesystems and the extra ones the configuration names are all of this kind.
//
// Every path on disk is made from a full path by `filesystemPathForFullPath`, which
// resolves ".." first: no URL, requested path or new name reaches outside the root.
// Every operation reaches the disk through `twk::ItemBeneath`, so that a symbolic link
// inside the root is followed only while it stays inside; one that leads out names
// nothing this filesystem can read, change or create.
#include "platform/foundation/file_manager_beneath.hpp"
#include "plugins/file/file_system.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TWKLocalFilesystem : public TWKFileSystem {
 public:
  enum class Access { ReadWrite, ReadOnly };

  // initWithName:root:
  TWKLocalFilesystem(std::string name, std::string root, Access access = Access::ReadWrite);

  const std::string& fsRoot() const { return fsRoot_; }
  bool isReadOnly() const { return access_ == Access::ReadOnly; }

  TWKPluginResult::Ptr entryForLocalURI(const TWKFilesystemURL& url) override;
  TWKPluginResult::Ptr getFileForURL(const TWKFilesystemURL& url, const std::optional<std::string>& requestedPath,
                                     const Json& options) override;
  TWKPluginResult::Ptr getParentForURL(const TWKFilesystemURL& url) override;
  TWKPluginResult::Ptr setMetadataForURL(const TWKFilesystemURL& url, const Json& metadata) override;
  TWKPluginResult::Ptr removeFileAtURL(const TWKFilesystemURL& url) override;
  TWKPluginResult::Ptr recursiveRemoveFileAtURL(const TWKFilesystemURL& url) override;
  TWKPluginResult::Ptr readEntriesAtURL(const TWKFilesystemURL& url) override;
  TWKPluginResult::Ptr truncateFileAtURL(const TWKFilesystemURL& url, std::uint64_t position) override;
  TWKPluginResult::Ptr writeToFileAtURL(const TWKFilesystemURL& url, std::span<const std::uint8_t> data,
                                        bool append) override;
  void copyFileToURL(const TWKFilesystemURL& destinationDirectory, const std::string& newName,
                     const std::shared_ptr<TWKFileSystem>& sourceFileSystem, const TWKFilesystemURL& sourceURL,
                     bool copy, ResultCallback callback) override;
  void streamFileAtURL(const TWKFilesystemURL& url, std::int64_t start, std::int64_t end,
                       std::shared_ptr<TWKFileReadSink> sink) override;
  void getFileMetadataForURL(const TWKFilesystemURL& url, ResultCallback callback) override;
  std::optional<Json> makeEntryForLocalURL(const TWKFilesystemURL& url) override;
  Json makeEntryForPath(const std::string& fullPath, bool isDirectory) override;
  std::optional<std::string> filesystemPathForURL(const TWKFilesystemURL& url) override;
  std::optional<TWKFilesystemURL> URLforFilesystemPath(const std::string& path) override;

  // The path on disk of a full path (its query cut off, ".." resolved inside the root).
  std::string filesystemPathForFullPath(std::string_view fullPath) const;
  // The full path of a path on disk, or none when the path is not below the root.
  std::optional<std::string> fullPathForFileSystemPath(std::string_view path) const;
  TWKFilesystemURL URLforFullPath(std::string_view fullPath) const;
  // Removes the item at a path on disk (with everything in it).
  TWKPluginResult::Ptr doRemove(const std::string& path);
  // The MIME type of an existing file: the registry's, else "application/octet-stream".
  std::optional<std::string> mimeTypeForFileAtPath(const std::string& path) const;

  // Resolves ".." ("/a/../b" -> "/b", "/../x" -> "/x") and drops "." and empty
  // components, so that one place on disk has one spelling and none lies above the root.
  static std::string normalizePath(std::string_view path);
  static bool valueForKeyIsNumber(const Json& dictionary, const std::string& key);
  // The file's length after setting it to `position`; 0 when it cannot be opened.
  static std::uint64_t truncateFile(const std::string& path, std::uint64_t position);
  // Whether a directory may be copied or moved to `destination` (not into itself).
  static bool canCopyMoveSrc(const std::string& source, const std::string& destination);
  // The registry's MIME type for the path's extension, with fallbacks for a few
  // audio and style types; none when nothing fits.
  static std::optional<std::string> getMimeTypeFromPath(std::string_view path);

 private:
  void copyFromOtherFileSystem(const std::shared_ptr<TWKFileSystem>& sourceFileSystem,
                               const TWKFilesystemURL& sourceURL, twk::ItemBeneath target,
                               const std::string& newFullPath, ResultCallback callback);
  // The item at a full path, found without leaving the root.
  twk::FileResult<twk::ItemBeneath> locate(std::string_view fullPath, twk::ItemBeneath::LastLink lastLink,
                                           twk::FileAccess access) const;
  bool isDirectoryBeneathRoot(std::string_view fullPath) const;
  // `path` is the item's path on disk as the log line shows it.
  TWKPluginResult::Ptr removeItem(const twk::FileResult<twk::ItemBeneath>& item, const std::string& path);

  std::string fsRoot_;
  Access access_;
};
