#include "host/temporary_folder.hpp"

#include "platform/foundation/log.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

struct Failure {
  std::string path;
  std::string reason;
};

// One folder being emptied. Only the deepest one is open; its entries are removed through
// that descriptor, so a folder renamed or replaced by a link meanwhile cannot send a
// removal elsewhere, and the walk climbs back through "..", checked to be the folder it
// came from.
struct Level {
  dev_t device;
  ino_t inode;
  std::string path;  // as the log shows it
  std::vector<std::string> names;
  std::size_t next = 0;
  // What could not be removed, the folder before what it holds.
  std::vector<Failure> failures;
};

bool isFolder(int fd, const Level& level) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && info.st_dev == level.device && info.st_ino == level.inode;
}

std::vector<std::string> namesIn(int folder) {
  std::vector<std::string> names;
  const int listing = ::dup(folder);
  if (listing < 0) return names;
  DIR* directory = ::fdopendir(listing);
  if (!directory) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(directory);
  return names;
}

// A folder entry, opened without following a link; -1 (errno set) for anything else.
int openFolder(int parent, const std::string& name) {
  return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

void clearTemporaryFolder(const std::string& folder) {
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  int current = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (current < 0) {
    struct stat info;
    if (::lstat(root.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
      twk::log("The temporary folder %@ is a symbolic link: it is left as it is", root);
    return;
  }
  // Folders being emptied, the temporary folder first: a walk that neither recurses nor
  // holds a descriptor per level, however deep the folders go.
  std::vector<Level> levels;
  const auto enter = [&levels](int fd, std::string path) {
    struct stat info;
    if (::fstat(fd, &info) != 0) return false;
    levels.push_back({info.st_dev, info.st_ino, std::move(path), namesIn(fd), 0, {}});
    return true;
  };
  if (!enter(current, root)) {
    ::close(current);
    return;
  }
  while (true) {
    Level& top = levels.back();
    if (top.next == top.names.size()) {
      if (levels.size() == 1) break;
      const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(current);
      current = parent;
      Level done = std::move(top);
      levels.pop_back();
      Level& above = levels.back();
      if (current < 0 || !isFolder(current, above)) {
        // Moved away while being emptied: what is above it now is not the temporary folder's.
        twk::log("Failed to delete: %@ (error: %@)", done.path, "moved out of the temporary folder meanwhile");
        if (current >= 0) ::close(current);
        return;
      }
      if (::unlinkat(current, above.names[above.next - 1].c_str(), AT_REMOVEDIR) != 0) {
        above.failures.push_back({done.path, std::strerror(errno)});
      }
      above.failures.insert(above.failures.end(), std::make_move_iterator(done.failures.begin()),
                            std::make_move_iterator(done.failures.end()));
      continue;
    }
    const std::string name = top.names[top.next++];
    const std::string path = top.path + "/" + name;
    const int child = openFolder(current, name);
    if (child >= 0) {
      if (enter(child, path)) {
        ::close(current);
        current = child;
      } else {
        top.failures.push_back({path, std::strerror(errno)});
        ::close(child);
      }
      continue;
    }
    // A file, a link (of any target) or anything else that is no folder goes itself; a
    // folder that cannot be opened goes only when it is empty.
    const bool notAFolder = errno == ENOTDIR || errno == ELOOP;
    if (::unlinkat(current, name.c_str(), notAFolder ? 0 : AT_REMOVEDIR) != 0) {
      top.failures.push_back({path, std::strerror(errno)});
    }
  }
  ::close(current);
  for (const auto& failure : levels.front().failures)
    twk::log("Failed to delete: %@ (error: %@)", failure.path, failure.reason);
}
