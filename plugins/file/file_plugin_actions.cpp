#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/log.hpp"
#include "plugins/file/command_arguments.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/file_plugin.hpp"
#include "plugins/file/local_filesystem.hpp"
#include "plugins/file/path_components.hpp"

#include <tuple>

namespace {

twk::FileManager& fileManager() { return twk::FileManager::defaultManager(); }

TWKPluginResult::Ptr okWith(const Json& message) {
  return std::make_shared<TWKPluginResult>(TWKCommandStatusOK, message);
}

// The file URL text of a directory, ending in "/" when the directory exists.
std::string directoryURL(const std::string& path) {
  bool isDirectory = false;
  const bool exists = fileManager().fileExistsAtPath(path, &isDirectory);
  return twk::Url::fileURLWithPath(path, exists && isDirectory).absoluteString();
}

}  // namespace

const TWKActionTable& TWKFile::actions() const {
  // Built on the first call and shared by all instances. The keys are the names the page uses, so
  // renaming a method must leave its key as it is.
  static const auto table = TWKActionTable::of<TWKFile>({
      {"requestFileSystem", &TWKFile::requestFileSystem},
      {"requestAllFileSystems", &TWKFile::requestAllFileSystems},
      {"requestAllPaths", &TWKFile::requestAllPaths},
      {"resolveLocalFileSystemURI", &TWKFile::resolveLocalFileSystemURI},
      {"getFile", &TWKFile::getFile},
      {"getDirectory", &TWKFile::getDirectory},
      {"getParent", &TWKFile::getParent},
      {"setMetadata", &TWKFile::setMetadata},
      {"remove", &TWKFile::remove},
      {"removeRecursively", &TWKFile::removeRecursively},
      {"copyTo", &TWKFile::copyTo},
      {"moveTo", &TWKFile::moveTo},
      {"getFileMetadata", &TWKFile::getFileMetadata},
      {"readEntries", &TWKFile::readEntries},
      {"testFileExists", &TWKFile::testFileExists},
      {"testDirectoryExists", &TWKFile::testDirectoryExists},
      {"getFreeDiskSpace", &TWKFile::getFreeDiskSpace},
      {"_getLocalFilesystemPath", &TWKFile::_getLocalFilesystemPath},
      {"readAsText", &TWKFile::readAsText},
      {"readAsDataURL", &TWKFile::readAsDataURL},
      {"readAsArrayBuffer", &TWKFile::readAsArrayBuffer},
      {"readAsBinaryString", &TWKFile::readAsBinaryString},
      {"truncate", &TWKFile::truncate},
      {"write", &TWKFile::write},
  });
  return table;
}

// Sends nothing once the plug-in or the delegate is gone, so background work may finish late
// without harm. The locked pointer keeps the delegate alive during the send.
void TWKFile::Answer::operator()(const TWKPluginResult::Ptr& result) const {
  if (plugin_.expired()) return;
  if (auto delegate = delegate_.lock()) delegate->sendPluginResult(result, callbackId_);
}

// Takes the delegate as it is now, so a late answer goes to the one the command came through even
// if the plug-in has been given another since. The cast is needed because shared_from_this() in a
// const method yields a pointer to const.
TWKFile::Answer TWKFile::answerFor(const TWKInvokedUrlCommand& command) const {
  return Answer(std::const_pointer_cast<TWKPlugin>(shared_from_this()), commandDelegate(), command.callbackId());
}

// Without a delegate the work is dropped; an Answer made in that state could not deliver anything
// either.
void TWKFile::runInBackground(std::function<void()> work) const {
  if (auto delegate = commandDelegate()) delegate->runInBackground(std::move(work));
}

// MARK: file systems

void TWKFile::requestFileSystem(const TWKInvokedUrlCommand& command) {
  const auto answer = answerFor(command);
  const std::int64_t type = twk::integerArgument(command, 0);
  const auto size = static_cast<std::uint64_t>(twk::integerArgument(command, 1));
  const auto all = fileSystems();
  if (type < 0 || static_cast<std::uint64_t>(type) >= all.size()) {
    twk::log("No filesystem of type requested");
    return answer(twk::fileErrorResult(TWKCommandStatusError, NOT_FOUND_ERR));
  }
  auto free = checkFreeDiskSpace(rootDocsPath_);
  if (free && *free < size) return answer(twk::fileErrorResult(TWKCommandStatusIOError, QUOTA_EXCEEDED_ERR));
  const auto& fileSystem = all[static_cast<size_t>(type)];
  answer(okWith(Json{{"name", fileSystem->name()}, {"root", fileSystem->makeEntryForPath("/", true)}}));
}

void TWKFile::requestAllFileSystems(const TWKInvokedUrlCommand& command) {
  Json roots = Json::array();
  // Keeps the list's order, so an entry's position here is also the type number requestFileSystem
  // takes, as long as the list does not change.
  for (const auto& fileSystem : fileSystems()) roots.push_back(fileSystem->makeEntryForPath("/", true));
  answerFor(command)(okWith(roots));
}

void TWKFile::requestAllPaths(const TWKInvokedUrlCommand& command) {
  const std::string& library = directories_.library;
  const std::string synced = twk::appendingPathComponent(library, "Cloud");
  const std::string unsynced = twk::appendingPathComponent(library, "NoCloud");
  const std::string storage = twk::deletingLastPathComponent(library);
  // The paths are answered either way: a folder that cannot be made shows as a failure
  // where the page uses it.
  std::ignore = fileManager().createDirectoryAtPath(synced, true);
  std::ignore = fileManager().createDirectoryAtPath(unsynced, true);
  std::ignore = fileManager().setExcludedFromBackup(unsynced, true);
  answerFor(command)(okWith(Json{
      {"applicationDirectory", directoryURL(directories_.bundle)},
      {"applicationStorageDirectory", directoryURL(storage)},
      {"dataDirectory", directoryURL(unsynced)},
      {"syncedDataDirectory", directoryURL(synced)},
      {"documentsDirectory", directoryURL(directories_.documents)},
      {"cacheDirectory", directoryURL(directories_.caches)},
      {"tempDirectory", directoryURL(directories_.temporary)},
  }));
}

// The number is sent as decimal text. Free space that cannot be found out is reported as "0", just
// like a full disk.
void TWKFile::getFreeDiskSpace(const TWKInvokedUrlCommand& command) {
  const auto free = checkFreeDiskSpace(rootDocsPath_);
  answerFor(command)(
      TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, std::to_string(free.value_or(0))));
}

// MARK: entries

void TWKFile::resolveLocalFileSystemURI(const TWKInvokedUrlCommand& command) {
  const auto answer = answerFor(command);
  const auto argument = twk::stringArgument(command, 0);
  const auto encoded = argument ? encodePath(*argument) : std::nullopt;
  const TWKFilesystemURL url = encoded ? fileSystemURLforArg(*encoded) : TWKFilesystemURL();
  auto fileSystem = filesystemForURL(url);
  if (!fileSystem) return answer(twk::fileErrorResult(TWKCommandStatusError, ENCODING_ERR));
  answer(fileSystem->entryForLocalURI(url));
}

void TWKFile::forward(const TWKInvokedUrlCommand& command,
                      const std::function<TWKPluginResult::Ptr(TWKFileSystem&, const TWKFilesystemURL&)>& operation) {
  const auto answer = answerFor(command);
  const auto argument = twk::stringArgument(command, 0);
  const TWKFilesystemURL url = argument ? fileSystemURLforArg(*argument) : TWKFilesystemURL();
  auto fileSystem = filesystemForURL(url);
  if (!fileSystem) return answer(TWKPluginResult::resultWithStatus(TWKCommandStatusNoResult));
  answer(operation(*fileSystem, url));
}

void TWKFile::getFile(const TWKInvokedUrlCommand& command) {
  forward(command, [&command](TWKFileSystem& fileSystem, const TWKFilesystemURL& url) {
    const auto options = command.argumentAtIndex(2, Json::object(), TWKArgumentClass::Dictionary);
    return fileSystem.getFileForURL(url, twk::stringArgument(command, 1), *options);
  });
}

// Asks getFile for a directory by adding "getDir" to the options: {"create": true} becomes
// {"create": true, "getDir": 1}. It works on a copy of the arguments, and the new command keeps
// the callback id, so getFile's answer reaches the original caller.
void TWKFile::getDirectory(const TWKInvokedUrlCommand& command) {
  Json arguments = command.arguments().is_array() ? command.arguments() : Json::array();
  Json options = arguments.size() >= 3 && arguments[2].is_object() ? arguments[2] : Json::object();
  options["getDir"] = 1;
  // The options must end up at index 2, where getFile reads them. With a single argument, a null
  // fills index 1 first; with more than three, the later ones stay in place.
  if (arguments.size() >= 3) {
    arguments[2] = std::move(options);
  } else {
    while (arguments.size() < 2) arguments.push_back(nullptr);
    arguments.push_back(std::move(options));
  }
  getFile(TWKInvokedUrlCommand(std::move(arguments), command.callbackId(), command.className(), command.methodName()));
}

void TWKFile::getParent(const TWKInvokedUrlCommand& command) {
  forward(command,
          [](TWKFileSystem& fileSystem, const TWKFilesystemURL& url) { return fileSystem.getParentForURL(url); });
}

void TWKFile::setMetadata(const TWKInvokedUrlCommand& command) {
  forward(command, [&command](TWKFileSystem& fileSystem, const TWKFilesystemURL& url) {
    // Missing metadata is passed on as a JSON null, leaving the decision to the filesystem.
    return fileSystem.setMetadataForURL(url, command.argumentAtIndex(1).value_or(Json()));
  });
}

void TWKFile::readEntries(const TWKInvokedUrlCommand& command) {
  forward(command,
          [](TWKFileSystem& fileSystem, const TWKFilesystemURL& url) { return fileSystem.readEntriesAtURL(url); });
}

void TWKFile::remove(const TWKInvokedUrlCommand& command) { removeUnlessRoot(command, false); }

void TWKFile::removeRecursively(const TWKInvokedUrlCommand& command) { removeUnlessRoot(command, true); }

void TWKFile::removeUnlessRoot(const TWKInvokedUrlCommand& command, bool recursive) {
  forward(command, [recursive](TWKFileSystem& fileSystem, const TWKFilesystemURL& url) {
    // The root is found by where the URL leads on disk, so "/a/.." or "/." is a root too.
    const auto rootPath = fileSystem.filesystemPathForURL(twk::filesystemURLForFullPath(fileSystem.name(), ""));
    const bool isRoot =
        url.fullPath().value_or("").empty() || (rootPath && fileSystem.filesystemPathForURL(url) == rootPath);
    if (isRoot) return twk::fileErrorResult(TWKCommandStatusIOError, NO_MODIFICATION_ALLOWED_ERR);
    return recursive ? fileSystem.recursiveRemoveFileAtURL(url) : fileSystem.removeFileAtURL(url);
  });
}

void TWKFile::getFileMetadata(const TWKInvokedUrlCommand& command) {
  const auto answer = answerFor(command);
  const auto argument = twk::stringArgument(command, 0);
  const TWKFilesystemURL url = argument ? fileSystemURLforArg(*argument) : TWKFilesystemURL();
  auto fileSystem = filesystemForURL(url);
  if (!fileSystem) return answer(twk::fileErrorResult(TWKCommandStatusIOError, ENCODING_ERR));
  fileSystem->getFileMetadataForURL(url, answer);
}

void TWKFile::copyTo(const TWKInvokedUrlCommand& command) { copyOrMove(command, true); }

void TWKFile::moveTo(const TWKInvokedUrlCommand& command) { copyOrMove(command, false); }

void TWKFile::copyOrMove(const TWKInvokedUrlCommand& command, bool copy) {
  const auto answer = answerFor(command);
  const auto sourceArgument = twk::stringArgument(command, 0);
  const auto destinationArgument = twk::stringArgument(command, 1);
  if (!sourceArgument || !destinationArgument)
    return answer(twk::fileErrorResult(TWKCommandStatusIOError, NOT_FOUND_ERR));

  const TWKFilesystemURL sourceURL = fileSystemURLforArg(*sourceArgument);
  const TWKFilesystemURL destinationURL = fileSystemURLforArg(*destinationArgument);
  auto sourceFileSystem = filesystemForURL(sourceURL);
  auto destinationFileSystem = filesystemForURL(destinationURL);

  std::optional<std::string> newName;
  if (command.arguments().is_array() && command.arguments().size() >= 3) {
    newName = twk::stringArgument(command, 2);
  } else if (sourceURL.url()) {
    newName = sourceURL.url()->lastPathComponent();
  }
  if (!newName || newName->find(':') != std::string::npos) {
    return answer(twk::fileErrorResult(TWKCommandStatusIOError, ENCODING_ERR));
  }
  if (!sourceFileSystem || !destinationFileSystem) {
    return answer(twk::fileErrorResult(TWKCommandStatusIOError, ENCODING_ERR));
  }
  runInBackground([=] {
    destinationFileSystem->copyFileToURL(destinationURL, *newName, sourceFileSystem, sourceURL, copy, answer);
  });
}

// MARK: paths on disk

std::optional<Json> TWKFile::existingEntryAtPath(const std::optional<std::string>& path) const {
  // Looked up as a "file://" argument is: only a path inside a filesystem names anything.
  if (!path || path->empty() || path->front() != '/') return std::nullopt;
  return makeEntryForURL(twk::Url::fileURLWithPath(*path, false));
}

void TWKFile::testFileExists(const TWKInvokedUrlCommand& command) {
  const bool exists = existingEntryAtPath(twk::stringArgument(command, 0)).has_value();
  answerFor(command)(TWKPluginResult::resultWithStatusMessageAsInt(TWKCommandStatusOK, exists ? 1 : 0));
}

void TWKFile::testDirectoryExists(const TWKInvokedUrlCommand& command) {
  const auto entry = existingEntryAtPath(twk::stringArgument(command, 0));
  const bool exists = entry && entry->value("isDirectory", false);
  answerFor(command)(TWKPluginResult::resultWithStatusMessageAsInt(TWKCommandStatusOK, exists ? 1 : 0));
}

void TWKFile::_getLocalFilesystemPath(const TWKInvokedUrlCommand& command) {
  const auto argument = twk::stringArgument(command, 0);
  const auto path = argument ? filesystemPathForURL(fileSystemURLforArg(*argument)) : std::nullopt;
  if (!path) {
    return answerFor(command)(
        TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusError, "Cannot resolve URL to a file"));
  }
  answerFor(command)(TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, *path));
}
