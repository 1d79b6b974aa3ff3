/*
 * Wraps a file descriptor that has been checked to be a regular file. The three factories differ
 * only in their open flags and in whether failures count as reading or writing; openRegularFile
 * does the shared work. Reads take an explicit offset and leave the file position alone, while
 * writes continue from it, or from the end of the file when appending.
 */
#include "platform/foundation/file_manager_handle.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace twk {

namespace {

bool usable(std::string_view path) { return !path.empty() && path.find('\0') == std::string_view::npos; }

FileResult<FileHandle> failure(int error, FileAccess access, std::string_view path) {
  return fileErrorFromErrno(error, access, path);
}

}  // namespace

FileResult<FileHandle> FileHandle::openRegularFile(std::string_view path, int flags, FileAccess access) {
  if (!usable(path)) return failure(ENOENT, access, path);
  std::string target(path);
  // Non-blocking, so that opening a pipe (which waits for its other end) cannot hang
  // before the type is known.
  const int fd = ::open(target.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return failure(errno, access, target);
  // From here on the handle owns the descriptor, so the failing returns below close it.
  FileHandle handle(fd, std::move(target));
  struct stat info;
  if (::fstat(fd, &info) != 0) return failure(errno, access, handle.path_);
  // Neither errno has a number of its own in fileErrorFromErrno: both become 256 for reading or
  // 512 for writing, and only the description tells them apart.
  if (!S_ISREG(info.st_mode)) return failure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, access, handle.path_);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return handle;
}

FileResult<FileHandle> FileHandle::forReadingAtPath(std::string_view path) {
  return openRegularFile(path, O_RDONLY, FileAccess::Reading);
}

FileResult<FileHandle> FileHandle::forUpdatingAtPath(std::string_view path) {
  // Without O_TRUNC the old bytes stay until they are overwritten, and without O_CREAT a missing
  // file is a failure.
  return openRegularFile(path, O_WRONLY, FileAccess::Writing);
}

FileResult<FileHandle> FileHandle::forAppendingAtPath(std::string_view path) {
  return openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, FileAccess::Writing);
}

// A descriptor of -1 marks a handle that owns nothing, so that only one of the two closes the
// file.
FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this check, assigning a handle to itself would close the descriptor it goes on using.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileResult<std::uint64_t> FileHandle::length() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0) return fileErrorFromErrno(errno, FileAccess::Reading, path_);
  return static_cast<std::uint64_t>(info.st_size);
}

FileResult<std::size_t> FileHandle::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
  // off_t is signed, so a larger offset would not survive the cast. It lies past the end of any
  // file and reads as zero bytes.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return std::size_t{0};
  std::size_t filled = 0;
  // One pread may return less than asked for, so only a result of zero is taken as the end of the
  // file.
  while (filled < buffer.size()) {
    const ssize_t got =
        ::pread(fd_, buffer.data() + filled, buffer.size() - filled, static_cast<off_t>(offset + filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      return fileErrorFromErrno(errno, FileAccess::Reading, path_);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

FileResult<> FileHandle::write(std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // A disk that fills up can first accept part of the bytes; the next round then reports the
    // error.
    const ssize_t put = ::write(fd_, bytes.data() + written, bytes.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fileErrorFromErrno(errno, FileAccess::Writing, path_);
    }
    written += static_cast<std::size_t>(put);
  }
  return {};
}

FileResult<> FileHandle::truncateAtOffset(std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    // EFBIG when writing is reported as 640, the out-of-space number.
    return fileErrorFromErrno(EFBIG, FileAccess::Writing, path_);
  }
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) return fileErrorFromErrno(errno, FileAccess::Writing, path_);
  return {};
}

FileResult<> FileHandle::synchronize() {
  if (::fsync(fd_) != 0) return fileErrorFromErrno(errno, FileAccess::Writing, path_);
  return {};
}

}  // namespace twk
