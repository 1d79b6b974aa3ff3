#pragma once
// An open file: reading byte ranges, writing, setting its length. The descriptor
// closes when the handle ends.
#include "platform/foundation/file_manager_error.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace twk {

// Every handle is of a regular file. Anything else (a directory, a device, a pipe) is
// refused without waiting: opening a pipe with no reader would block for good, and
// reading or writing one would never end or make no sense.
class FileHandle {
 public:
  static FileResult<FileHandle> forReadingAtPath(std::string_view path);
  // An existing file for writing in place.
  static FileResult<FileHandle> forUpdatingAtPath(std::string_view path);
  // A file for writing at its end; created empty when missing.
  static FileResult<FileHandle> forAppendingAtPath(std::string_view path);

  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  FileResult<std::uint64_t> length() const;
  // Up to `buffer.size()` bytes from `offset`; fewer only at the end of the file.
  FileResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const;
  // Every byte, or a failure (after which some may have been written).
  FileResult<> write(std::span<const std::uint8_t> bytes);
  // Cuts the file, or extends it with zero bytes, to `length`.
  FileResult<> truncateAtOffset(std::uint64_t length);
  FileResult<> synchronize();

  const std::string& path() const { return path_; }
  // A path that names this open file itself, whatever happens to `path()` meanwhile, for
  // as long as the handle lives.
  std::string openFilePath() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  static FileResult<FileHandle> openRegularFile(std::string_view path, int flags, FileAccess access);
  FileHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_ = -1;
  std::string path_;
};

}  // namespace twk
