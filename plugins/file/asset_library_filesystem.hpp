#pragma once
// The photo library as a read-only filesystem named "assets-library": assets can be
// resolved, described, read and copied out; everything that would change the library
// is refused. Describing or reading an asset first asks the person whether the
// application may read the library (once, then the answer is remembered): a refusal
// reads as a library that refuses access.
#include "platform/photos/photo_library.hpp"
#include "plugins/file/file_system.hpp"

#include <memory>

class TWKAssetLibraryFilesystem : public TWKFileSystem {
 public:
  // initWithName:
  TWKAssetLibraryFilesystem(std::string name, std::shared_ptr<const twk::PhotoLibrary> library);

  const std::shared_ptr<const twk::PhotoLibrary>& library() const { return library_; }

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
  // Not a path on disk: the asset URL's path, for callers that only need a name.
  std::optional<std::string> filesystemPathForURL(const TWKFilesystemURL& url) override;

  // The assets-library form of a twkfile URL; other URLs unchanged.
  std::optional<twk::Url> assetLibraryURLForLocalURL(const TWKFilesystemURL& url) const;

 private:
  std::shared_ptr<const twk::PhotoLibrary> library_;
};
