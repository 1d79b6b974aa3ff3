/*
 * Carries out file operations through Linux system calls and reports failures as errno-based
 * results that name a path and the kind of access. Paths arrive as views, are checked, and are
 * copied into strings because the calls need a terminating null. A copy is built under a temporary
 * name beside its destination and renamed once complete, so the final name does not show a
 * half-copied tree. A move takes that longer route when a plain rename cannot cross file systems.
 * Removal walks directories by descriptor, while copying works by path.
 */
#include "platform/foundation/file_manager.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cstdio>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <tuple>

namespace twk {

namespace {

constexpr const char* kBackupAttribute = "user.xdg.robots.backup";
// 1,048,576 bytes, allocated on the heap for the file being copied.
constexpr size_t kCopyBufferSize = 1 << 20;

// A null byte inside the path would end it early at the C call, which would then act on a shorter,
// different path.
bool usable(std::string_view path) { return !path.empty() && path.find('\0') == std::string_view::npos; }

// Reports an unusable path as a missing file, so callers see an ordinary file error and no system
// call is made.
FileResult<> unusable(std::string_view path, FileAccess access) {
  if (usable(path)) return {};
  return fileErrorFromErrno(ENOENT, access, path);
}

// Closes a descriptor when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice, the second time perhaps hitting an unrelated
  // file that has reused the number.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string joined(std::string_view directory, std::string_view name) {
  std::string path(directory);
  // Avoids a double slash: "/" and "a" give "/a", "/b" and "a" give "/b/a".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// Empties the directory open as `directory` without leaving it through a symbolic link:
// every entry is looked at without following links, and subdirectories are opened
// relative to their parent with O_NOFOLLOW.
FileResult<> removeContents(int directory, const std::string& path) {
  // closedir also closes the descriptor given to fdopendir. Handing over a duplicate keeps
  // `directory` open for the lookups and removals below.
  const int walker = ::dup(directory);
  if (walker < 0) return fileErrorFromErrno(errno, FileAccess::Writing, path);
  DIR* stream = ::fdopendir(walker);
  if (!stream) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(walker);
    return fileErrorFromErrno(error, FileAccess::Writing, path);
  }
  // Names are gathered before anything is deleted, so removals do not disturb the listing, and the
  // stream is closed before descending into subdirectories.
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(stream)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  ::closedir(stream);
  for (const auto& name : names) {
    const std::string childPath = joined(path, name);
    struct stat info;
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that vanished since the listing is already gone, which is the wanted result.
      if (errno == ENOENT) continue;
      return fileErrorFromErrno(errno, FileAccess::Writing, childPath);
    }
    if (S_ISDIR(info.st_mode)) {
      // If the directory was swapped for a symbolic link after fstatat looked at it, O_NOFOLLOW
      // makes this open fail instead of emptying the link's target.
      Descriptor child(::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!child.valid()) return fileErrorFromErrno(errno, FileAccess::Writing, childPath);
      TWK_TRY(removeContents(child.get(), childPath));
      // AT_REMOVEDIR accepts an empty directory only, so the recursion has to come first.
      if (::unlinkat(directory, name.c_str(), AT_REMOVEDIR) != 0)
        return fileErrorFromErrno(errno, FileAccess::Writing, childPath);
    } else if (::unlinkat(directory, name.c_str(), 0) != 0 && errno != ENOENT) {
      return fileErrorFromErrno(errno, FileAccess::Writing, childPath);
    }
  }
  return {};
}

FileResult<> copyFileContents(const std::string& source, const std::string& destination, mode_t mode) {
  // Non-blocking and checked again once open: a pipe put in the file's place since it
  // was looked at must not hang the copy.
  Descriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!in.valid()) return fileErrorFromErrno(errno, FileAccess::Reading, source);
  struct stat info;
  if (::fstat(in.get(), &info) != 0) return fileErrorFromErrno(errno, FileAccess::Reading, source);
  if (!S_ISREG(info.st_mode)) return {};
  // O_EXCL refuses an existing file or link at this name. The process's umask still applies to the
  // mode: 0666 under a umask of 022 gives 0644.
  Descriptor out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777));
  if (!out.valid()) return fileErrorFromErrno(errno, FileAccess::Writing, destination);
  std::vector<char> buffer(kCopyBufferSize);
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0) {
      // A signal interrupted the read before any data arrived; the same read is simply repeated.
      if (errno == EINTR) continue;
      return fileErrorFromErrno(errno, FileAccess::Reading, source);
    }
    if (got == 0) break;
    // write may take fewer bytes than offered. If 1,048,576 were read and 1,000,000 written, the
    // next pass offers the remaining 48,576 from where the last one stopped.
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(out.get(), buffer.data() + written, static_cast<size_t>(got - written));
      if (put < 0) {
        if (errno == EINTR) continue;
        return fileErrorFromErrno(errno, FileAccess::Writing, destination);
      }
      written += put;
    }
  }
  return {};
}

// Copies `source` (not following a link at `source` itself) to `destination`, which
// must not exist. Special files (devices, pipes, sockets) are left out.
FileResult<> copyTree(const std::string& source, const std::string& destination) {
  struct stat info;
  // lstat describes a link itself, so links are recreated as links and the tree behind them is not
  // copied.
  if (::lstat(source.c_str(), &info) != 0) return fileErrorFromErrno(errno, FileAccess::Reading, source);
  if (S_ISLNK(info.st_mode)) {
    // Some links, such as those under /proc, report a size of 0; the buffer then falls back to
    // PATH_MAX.
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX), '\0');
    const ssize_t length = ::readlink(source.c_str(), target.data(), target.size());
    if (length < 0) return fileErrorFromErrno(errno, FileAccess::Reading, source);
    // readlink adds no terminating null and returns the length, which trims the buffer. The link
    // text is kept as it is, so a relative target now resolves from the copy's folder.
    target.resize(static_cast<size_t>(length));
    if (::symlink(target.c_str(), destination.c_str()) != 0)
      return fileErrorFromErrno(errno, FileAccess::Writing, destination);
    return {};
  }
  if (S_ISREG(info.st_mode)) return copyFileContents(source, destination, info.st_mode);
  if (!S_ISDIR(info.st_mode)) return {};

  // The owner gets full access while the directory is being filled. A source with mode 0555 could
  // otherwise not receive its children; the exact mode is set after they are copied.
  if (::mkdir(destination.c_str(), (info.st_mode & 07777) | S_IRWXU) != 0) {
    return fileErrorFromErrno(errno, FileAccess::Writing, destination);
  }
  auto names = FileManager::defaultManager().contentsOfDirectoryAtPath(source);
  if (!names) return names.error();
  for (const auto& name : names.value()) {
    // A failure part way leaves what was copied so far; the callers below remove that partial
    // tree.
    TWK_TRY(copyTree(joined(source, name), joined(destination, name)));
  }
  ::chmod(destination.c_str(), info.st_mode & 07777);
  return {};
}

}  // namespace

// Returns an unused hidden name in the same folder, and so normally on the same file system, which
// lets a later rename put the item in place. "/a/b.txt" gives "/a/.b.txt.twk-" followed by twelve
// hex digits. The name is not reserved: the caller creates the item.
std::string temporaryPathBeside(std::string_view path) {
  // The counter is shared by all threads and the generator is separate for each, so neither needs
  // a lock.
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string_view directory, name = path;
  if (auto slash = path.rfind('/'); slash != std::string_view::npos) {
    directory = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
  for (;;) {
    char suffix[40];
    // Eight random digits and four from the counter make 17 characters with the prefix, which fits
    // the buffer. The mask makes the counter part wrap from ffff to 0000.
    std::snprintf(suffix, sizeof suffix, ".twk-%08x%04x", static_cast<unsigned>(random()), counter++ & 0xffff);
    std::string candidate = std::string(directory) + "." + std::string(name) + suffix;
    struct stat info;
    // lstat also sees a dangling link, so its name counts as taken.
    if (::lstat(candidate.c_str(), &info) != 0) return candidate;
  }
}

FileManager& FileManager::defaultManager() {
  static FileManager manager;
  return manager;
}

// Follows links, so a link whose target is missing counts as absent. `isDirectory` may be null and
// is left untouched when the answer is false.
bool FileManager::fileExistsAtPath(std::string_view path, bool* isDirectory) const {
  struct stat info;
  if (!usable(path) || ::stat(std::string(path).c_str(), &info) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
  return true;
}

FileResult<> FileManager::createDirectoryAtPath(std::string_view path, bool withIntermediateDirectories) const {
  TWK_TRY(unusable(path, FileAccess::Writing));
  const std::string target(path);
  if (!withIntermediateDirectories) {
    // Here an existing directory is an error (EEXIST), whereas the branch below accepts one.
    if (::mkdir(target.c_str(), 0777) != 0) return fileErrorFromErrno(errno, FileAccess::Writing, target);
    return {};
  }
  std::error_code error;
  std::filesystem::create_directories(target, error);
  if (error) return fileErrorFromErrno(error.value(), FileAccess::Writing, target);
  // Success requires that the path now leads to a directory, possibly through a link; anything
  // else is reported as ENOTDIR.
  bool isDirectory = false;
  if (!fileExistsAtPath(target, &isDirectory) || !isDirectory)
    return fileErrorFromErrno(ENOTDIR, FileAccess::Writing, target);
  return {};
}

FileResult<> FileManager::createFileAtPath(std::string_view path) const {
  TWK_TRY(unusable(path, FileAccess::Writing));
  const std::string target(path);
  // O_EXCL makes an existing file an error, so its content is never truncated. The new empty file
  // is closed on return.
  Descriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.valid()) return fileErrorFromErrno(errno, FileAccess::Writing, target);
  return {};
}

FileResult<> FileManager::removeItemAtPath(std::string_view path) const {
  TWK_TRY(unusable(path, FileAccess::Writing));
  const std::string target(path);
  struct stat info;
  // A link is examined itself and unlinked below, leaving its target alone.
  if (::lstat(target.c_str(), &info) != 0) return fileErrorFromErrno(errno, FileAccess::Writing, target);
  if (!S_ISDIR(info.st_mode)) {
    if (::unlink(target.c_str()) != 0) return fileErrorFromErrno(errno, FileAccess::Writing, target);
    return {};
  }
  {
    Descriptor directory(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.valid()) return fileErrorFromErrno(errno, FileAccess::Writing, target);
    // The directory must be empty before the rmdir below; a failure here leaves it with whatever
    // was not yet removed.
    TWK_TRY(removeContents(directory.get(), target));
  }
  if (::rmdir(target.c_str()) != 0) return fileErrorFromErrno(errno, FileAccess::Writing, target);
  return {};
}

FileResult<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(std::string_view path) const {
  TWK_TRY(unusable(path, FileAccess::Reading));
  const std::string target(path);
  DIR* stream = ::opendir(target.c_str());
  if (!stream) return fileErrorFromErrno(errno, FileAccess::Reading, target);
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure. Clearing errno beforehand is what lets
  // the check after the loop tell them apart.
  errno = 0;
  while (dirent* entry = ::readdir(stream)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  // Read before closedir, which may change errno.
  const int error = errno;
  ::closedir(stream);
  if (error != 0) return fileErrorFromErrno(error, FileAccess::Reading, target);
  return names;
}

FileResult<> FileManager::copyItemAtPath(std::string_view source, std::string_view destination) const {
  TWK_TRY(unusable(source, FileAccess::Reading));
  TWK_TRY(unusable(destination, FileAccess::Writing));
  const std::string from(source), to(destination);
  // An existing destination is noticed at the final rename, after the whole copy has been made;
  // the copy is then discarded and the error is EEXIST.
  const std::string building = temporaryPathBeside(to);
  if (auto copied = copyTree(from, building); !copied) {
    std::ignore = removeItemAtPath(building);  // the copy's failure is the one to report
    return copied;
  }
  // RENAME_NOREPLACE: something that appeared at the destination meanwhile is kept.
  if (::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    std::ignore = removeItemAtPath(building);  // the failed rename is the one to report
    return fileErrorFromErrno(error, FileAccess::Writing, to);
  }
  return {};
}

FileResult<> FileManager::moveItemAtPath(std::string_view source, std::string_view destination) const {
  // The source is checked for writing too, since a move removes it from its folder.
  TWK_TRY(unusable(source, FileAccess::Writing));
  TWK_TRY(unusable(destination, FileAccess::Writing));
  const std::string from(source), to(destination);
  // Unlike the copy above, rename replaces an existing file at the destination.
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  // EXDEV means the two paths lie on different file systems; other errors would not be cured by
  // copying.
  if (errno != EXDEV) return fileErrorFromErrno(errno, FileAccess::Writing, to);
  // Another file system: copy beside the destination, put the copy in place, then
  // remove the source.
  const std::string building = temporaryPathBeside(to);
  if (auto copied = copyTree(from, building); !copied) {
    std::ignore = removeItemAtPath(building);  // the copy's failure is the one to report
    return copied;
  }
  if (::rename(building.c_str(), to.c_str()) != 0) {
    const int error = errno;
    std::ignore = removeItemAtPath(building);  // the failed rename is the one to report
    return fileErrorFromErrno(error, FileAccess::Writing, to);
  }
  // Comes last, so a failed copy or rename leaves the source in place. If this removal fails, the
  // destination already holds the copy and the error is still returned.
  return removeItemAtPath(from);
}

FileResult<FileAttributes> FileManager::attributesOfItemAtPath(std::string_view path) const {
  TWK_TRY(unusable(path, FileAccess::Reading));
  const std::string target(path);
  struct stat info;
  // Follows links, so type, size and date are those of the target.
  if (::stat(target.c_str(), &info) != 0) return fileErrorFromErrno(errno, FileAccess::Reading, target);
  FileAttributes attributes;
  attributes.type = S_ISREG(info.st_mode)   ? FileAttributes::Type::Regular
                    : S_ISDIR(info.st_mode) ? FileAttributes::Type::Directory
                                            : FileAttributes::Type::Other;
  attributes.size = static_cast<std::uint64_t>(info.st_size);
  // Seconds and nanoseconds are added before the conversion, so the fraction survives as far as
  // the clock's resolution allows.
  attributes.modificationDate =
      std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  return attributes;
}

// The attribute answers whether to back up, so "false" marks an excluded item. Including it again
// deletes the attribute instead of storing another value.
FileResult<> FileManager::setExcludedFromBackup(std::string_view path, bool excluded) const {
  TWK_TRY(unusable(path, FileAccess::Writing));
  const std::string target(path);
  if (excluded) {
    static constexpr char kNo[] = "false";
    // Stores five bytes without the terminating null, which the comparison in isExcludedFromBackup
    // relies on. Flags of 0 create the attribute or replace an existing one.
    if (::setxattr(target.c_str(), kBackupAttribute, kNo, sizeof kNo - 1, 0) != 0) {
      return fileErrorFromErrno(errno, FileAccess::Writing, target);
    }
  } else if (::removexattr(target.c_str(), kBackupAttribute) != 0 && errno != ENODATA) {
    return fileErrorFromErrno(errno, FileAccess::Writing, target);
  }
  return {};
}

// Absent means the answer could not be read, for instance for a missing file; an item without the
// attribute is plainly not excluded.
std::optional<bool> FileManager::isExcludedFromBackup(std::string_view path) const {
  if (!usable(path)) return std::nullopt;
  // A value longer than 16 bytes makes getxattr fail with ERANGE, which also gives an absent
  // answer.
  char value[16];
  const ssize_t length = ::getxattr(std::string(path).c_str(), kBackupAttribute, value, sizeof value);
  if (length < 0) {
    if (errno == ENODATA) return false;
    return std::nullopt;
  }
  return std::string_view(value, static_cast<size_t>(length)) == "false";
}

std::optional<std::uint64_t> FileManager::freeSpaceForPath(std::string_view path) const {
  struct statvfs info;
  if (!usable(path) || ::statvfs(std::string(path).c_str(), &info) != 0) return std::nullopt;
  // Counts blocks open to unprivileged users, in units of f_frsize: 1,000 blocks of 4,096 bytes
  // give 4,096,000. Widening first keeps the product in 64 bits.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string FileManager::resolvingSymlinksInPath(std::string_view path) const {
  if (!usable(path)) return std::string(path);
  std::error_code error;
  // Resolves links in the part of the path that exists and tidies the rest as text, so a file not
  // yet created still gets an answer.
  auto resolved = std::filesystem::weakly_canonical(std::filesystem::path(std::string(path)), error);
  // On failure the caller gets its own path back unchanged, with no sign of the error.
  if (error) return std::string(path);
  std::string text = resolved.string();
  // The length test keeps the root "/" from becoming an empty string.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace twk
