#pragma once
// The file plug-in (service "File"): the page's file system. It keeps the list of
// filesystems, finds the one a URL names and forwards each page action to it, and
// gives other plug-ins the mapping between twkfile URLs and paths on disk.
//
// Every action answers exactly once. Reading, writing, truncating, copying and moving
// run on the background pool and answer from there.
#include "host/plugin.hpp"
#include "plugins/file/file_directories.hpp"
#include "plugins/file/file_system.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TWKFile : public TWKPlugin {
 public:
  // With TWKFileDirectories::current().
  TWKFile();
  explicit TWKFile(TWKFileDirectories directories);

  // The file plug-in initialised last; the twkfile URL protocol finds filesystems
  // through it. Null before any was initialised.
  static std::shared_ptr<TWKFile> shared();

  void pluginInitialize() override;
  const TWKActionTable& actions() const override;

  // Page actions: file systems and entries.
  void requestFileSystem(const TWKInvokedUrlCommand& command);
  void requestAllFileSystems(const TWKInvokedUrlCommand& command);
  void requestAllPaths(const TWKInvokedUrlCommand& command);
  void resolveLocalFileSystemURI(const TWKInvokedUrlCommand& command);
  void getFile(const TWKInvokedUrlCommand& command);
  void getDirectory(const TWKInvokedUrlCommand& command);
  void getParent(const TWKInvokedUrlCommand& command);
  void setMetadata(const TWKInvokedUrlCommand& command);
  void remove(const TWKInvokedUrlCommand& command);
  void removeRecursively(const TWKInvokedUrlCommand& command);
  void copyTo(const TWKInvokedUrlCommand& command);
  void moveTo(const TWKInvokedUrlCommand& command);
  void getFileMetadata(const TWKInvokedUrlCommand& command);
  void readEntries(const TWKInvokedUrlCommand& command);
  void testFileExists(const TWKInvokedUrlCommand& command);
  void testDirectoryExists(const TWKInvokedUrlCommand& command);
  void getFreeDiskSpace(const TWKInvokedUrlCommand& command);
  void _getLocalFilesystemPath(const TWKInvokedUrlCommand& command);

  // Page actions: contents.
  void readAsText(const TWKInvokedUrlCommand& command);
  void readAsDataURL(const TWKInvokedUrlCommand& command);
  void readAsArrayBuffer(const TWKInvokedUrlCommand& command);
  void readAsBinaryString(const TWKInvokedUrlCommand& command);
  void truncate(const TWKInvokedUrlCommand& command);
  void write(const TWKInvokedUrlCommand& command);

  // For other plug-ins and the filesystems.
  void registerFilesystem(const std::shared_ptr<TWKFileSystem>& fileSystem);
  std::vector<std::shared_ptr<TWKFileSystem>> fileSystems() const;
  std::shared_ptr<TWKFileSystem> fileSystemByName(std::string_view name) const;
  std::shared_ptr<TWKFileSystem> filesystemForURL(const TWKFilesystemURL& url) const;
  // "file://" URLs are mapped through the path they name (links resolved); any other
  // text is parsed as a twkfile or assets-library URL.
  TWKFilesystemURL fileSystemURLforArg(std::string_view argument) const;
  // The URL in the filesystem with the deepest root holding the path, or none.
  std::optional<TWKFilesystemURL> fileSystemURLforLocalPath(std::string_view path) const;
  std::optional<std::string> filesystemPathForURL(const TWKFilesystemURL& url) const;
  std::optional<Json> makeEntryForPath(const std::string& fullPath, std::string_view fileSystemName,
                                       bool isDirectory) const;
  std::optional<Json> makeEntryForLocalURL(const TWKFilesystemURL& url) const;
  std::optional<Json> makeEntryForURL(const twk::Url& url) const;
  std::optional<Json> getDirectoryEntry(std::string_view path, bool isDirectory) const;
  static std::optional<std::string> getMimeTypeFromPath(std::string_view path);
  static std::optional<std::uint64_t> checkFreeDiskSpace(std::string_view path);
  // Escapes decoded as UTF-8, then escaped again consistently; none when the decoded
  // text is not UTF-8.
  static std::optional<std::string> encodePath(std::string_view text);

 private:
  // Sends the answer to one command, from any thread, as long as the plug-in and the
  // command delegate it had when the command came live.
  class Answer {
   public:
    Answer(std::weak_ptr<TWKPlugin> plugin, std::weak_ptr<TWKCommandDelegate> delegate,
           std::optional<std::string> callbackId)
        : plugin_(std::move(plugin)), delegate_(std::move(delegate)), callbackId_(std::move(callbackId)) {}
    void operator()(const TWKPluginResult::Ptr& result) const;

   private:
    std::weak_ptr<TWKPlugin> plugin_;
    std::weak_ptr<TWKCommandDelegate> delegate_;
    std::optional<std::string> callbackId_;
  };
  Answer answerFor(const TWKInvokedUrlCommand& command) const;
  void runInBackground(std::function<void()> work) const;
  Json settings() const;

  void registerExtraFileSystems(const std::string& preference);
  // The entry of what exists at an absolute path on disk inside one of the filesystems.
  std::optional<Json> existingEntryAtPath(const std::optional<std::string>& path) const;
  // Forwards an action that answers at once to the URL's filesystem; status 0 when the
  // URL names none.
  void forward(const TWKInvokedUrlCommand& command,
               const std::function<TWKPluginResult::Ptr(TWKFileSystem&, const TWKFilesystemURL&)>& operation);
  void copyOrMove(const TWKInvokedUrlCommand& command, bool copy);
  void removeUnlessRoot(const TWKInvokedUrlCommand& command, bool recursive);
  using SinkMaker = std::shared_ptr<TWKFileReadSink> (*)(std::function<void(TWKPluginResult::Ptr)>);
  void readRange(const TWKInvokedUrlCommand& command, size_t startIndex, SinkMaker makeSink);

  TWKFileDirectories directories_;
  // The documents directory, whose file system's free space limits requested sizes.
  std::string rootDocsPath_;
  mutable std::mutex fileSystemsMutex_;
  std::vector<std::shared_ptr<TWKFileSystem>> fileSystems_;
};
