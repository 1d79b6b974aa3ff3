#pragma once
// The platform file manager: items on disk (files, directories, symbolic links) and
// the file systems that hold them. Failures carry the platform's file error numbers.
//
// Paths are plain byte strings; one holding a NUL byte names nothing (every call
// fails as for a missing item) rather than being cut short by the system call.
#include "platform/foundation/file_manager_error.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

struct FileAttributes {
  enum class Type { Regular, Directory, Other };
  Type type = Type::Other;
  std::uint64_t size = 0;
  std::optional<std::chrono::system_clock::time_point> modificationDate;
};

class FileManager {
 public:
  static FileManager& defaultManager();

  // Follows symbolic links, as a program opening the path would.
  bool fileExistsAtPath(std::string_view path, bool* isDirectory = nullptr) const;
  FileResult<> createDirectoryAtPath(std::string_view path, bool withIntermediateDirectories) const;
  // An empty file; fails when something is already there.
  FileResult<> createFileAtPath(std::string_view path) const;
  // Removes the item and, for a directory, everything in it. Symbolic links are removed
  // as links: the walk never enters a directory through one.
  FileResult<> removeItemAtPath(std::string_view path) const;
  // The names in a directory, in the order the disk gives them.
  FileResult<std::vector<std::string>> contentsOfDirectoryAtPath(std::string_view path) const;
  // Copies an item (a directory with everything in it; links as links) to a path where
  // nothing is. The copy appears whole or not at all.
  FileResult<> copyItemAtPath(std::string_view source, std::string_view destination) const;
  // Moves an item; a file or an empty directory already at the destination is replaced
  // in the same step, so a failed move leaves it in place.
  FileResult<> moveItemAtPath(std::string_view source, std::string_view destination) const;
  // Follows symbolic links.
  FileResult<FileAttributes> attributesOfItemAtPath(std::string_view path) const;

  // Marks an item for backup tools (the freedesktop "user.xdg.robots.backup" extended
  // attribute); fails where the file system keeps no extended attributes.
  FileResult<> setExcludedFromBackup(std::string_view path, bool excluded) const;
  std::optional<bool> isExcludedFromBackup(std::string_view path) const;

  // Free bytes for unprivileged use on the file system that holds the path.
  std::optional<std::uint64_t> freeSpaceForPath(std::string_view path) const;
  // The path with every symbolic link resolved and "." and ".." removed, as far as the
  // path exists; the rest is appended as written.
  std::string resolvingSymlinksInPath(std::string_view path) const;
};

// A hidden name in the same directory as `path`, not in use when asked, for an item
// that is built there and then renamed to `path` in one step.
std::string temporaryPathBeside(std::string_view path);

}  // namespace twk
