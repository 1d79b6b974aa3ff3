#pragma once
// The operations every filesystem of the file service offers. The file plug-in finds
// the filesystem named in a URL and forwards each page action to it.
#include "host/plugin_result.hpp"
#include "plugins/file/file_read_sink.hpp"
#include "plugins/file/filesystem_url.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TWKFileSystem : public std::enable_shared_from_this<TWKFileSystem> {
 public:
  using UrlTransformer = std::function<twk::Url(const twk::Url&)>;
  using ResultCallback = std::function<void(TWKPluginResult::Ptr)>;
  // The bytes (none on failure), their MIME type and a file error code (0 on success).
  using ReadCallback =
      std::function<void(std::optional<Bytes> data, std::optional<std::string> mimeType, int errorCode)>;

  explicit TWKFileSystem(std::string name) : name_(std::move(name)) {}
  virtual ~TWKFileSystem() = default;
  TWKFileSystem(const TWKFileSystem&) = delete;
  TWKFileSystem& operator=(const TWKFileSystem&) = delete;

  virtual TWKPluginResult::Ptr entryForLocalURI(const TWKFilesystemURL& url) = 0;
  // `options` holds "create", "exclusive" and "getDir"; anything but a dictionary counts
  // as no options. An absent path is answered, never taken as "".
  virtual TWKPluginResult::Ptr getFileForURL(const TWKFilesystemURL& url,
                                             const std::optional<std::string>& requestedPath, const Json& options) = 0;
  virtual TWKPluginResult::Ptr getParentForURL(const TWKFilesystemURL& url) = 0;
  virtual TWKPluginResult::Ptr setMetadataForURL(const TWKFilesystemURL& url, const Json& metadata) = 0;
  virtual TWKPluginResult::Ptr removeFileAtURL(const TWKFilesystemURL& url) = 0;
  virtual TWKPluginResult::Ptr recursiveRemoveFileAtURL(const TWKFilesystemURL& url) = 0;
  virtual TWKPluginResult::Ptr readEntriesAtURL(const TWKFilesystemURL& url) = 0;
  virtual TWKPluginResult::Ptr truncateFileAtURL(const TWKFilesystemURL& url, std::uint64_t position) = 0;
  virtual TWKPluginResult::Ptr writeToFileAtURL(const TWKFilesystemURL& url, std::span<const std::uint8_t> data,
                                                bool append) = 0;
  // Called on the destination's filesystem; the callback runs exactly once.
  virtual void copyFileToURL(const TWKFilesystemURL& destinationDirectory, const std::string& newName,
                             const std::shared_ptr<TWKFileSystem>& sourceFileSystem, const TWKFilesystemURL& sourceURL,
                             bool copy, ResultCallback callback) = 0;
  // Delivers bytes `start` (negative: 0) up to `end` (exclusive; negative: the end of
  // the file) to `sink`, piece by piece, so that a large file never sits in memory whole.
  virtual void streamFileAtURL(const TWKFilesystemURL& url, std::int64_t start, std::int64_t end,
                               std::shared_ptr<TWKFileReadSink> sink) = 0;
  // The same range in one piece.
  void readFileAtURL(const TWKFilesystemURL& url, std::int64_t start, std::int64_t end, ReadCallback callback);
  virtual void getFileMetadataForURL(const TWKFilesystemURL& url, ResultCallback callback) = 0;
  // The entry of what is at the URL, or none when nothing is there.
  virtual std::optional<Json> makeEntryForLocalURL(const TWKFilesystemURL& url) = 0;
  virtual Json makeEntryForPath(const std::string& fullPath, bool isDirectory) = 0;

  // The path on disk of a URL, where the filesystem has one.
  virtual std::optional<std::string> filesystemPathForURL(const TWKFilesystemURL&) { return std::nullopt; }
  // The URL of a path on disk, for filesystems over a directory that holds the path.
  virtual std::optional<TWKFilesystemURL> URLforFilesystemPath(const std::string&) { return std::nullopt; }

  const std::string& name() const { return name_; }
  // Set at registration, before the filesystem is used from other threads.
  void setUrlTransformer(UrlTransformer transformer) { urlTransformer_ = std::move(transformer); }

 protected:
  twk::Url transformedURL(const twk::Url& url) const { return urlTransformer_ ? urlTransformer_(url) : url; }

 private:
  std::string name_;
  UrlTransformer urlTransformer_;
};
