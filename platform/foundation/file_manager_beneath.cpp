/*
 * Resolves a path below a root in user space, one component at a time, instead of leaving the
 * whole lookup to the kernel. The components still to visit wait in a queue, and the open
 * directories passed so far form a stack with the root at the bottom. A link that is followed puts
 * its target's components at the front of the queue, so they meet the same checks as the caller's
 * own.
 */
#include "platform/foundation/file_manager_beneath.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>

#include <cerrno>
#include <deque>
#include <optional>
#include <vector>

namespace twk {

namespace {

// As many links as the kernel follows in one lookup before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// The descriptor closes when its last owner lets go, which lets an ItemBeneath keep its parent
// open after the walk and its other directories are gone.
std::shared_ptr<const int> adopt(int fd) {
  return std::shared_ptr<const int>(new int(fd), [](const int* owned) {
    ::close(*owned);
    delete owned;
  });
}

// "/a//./b/" gives "a" and "b". A ".." is kept, because only the walk knows whether there is a
// directory to climb out of.
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> parts;
  size_t position = 0;
  while (position <= path.size()) {
    size_t slash = path.find('/', position);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(position, slash - position);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    position = slash + 1;
  }
  return parts;
}

// The result is good only while the descriptor is open; once closed, its number may be reused for
// another directory.
std::string throughDescriptor(int directory, const std::string& name) {
  return "/proc/self/fd/" + std::to_string(directory) + "/" + name;
}

ItemBeneath::Kind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return ItemBeneath::Kind::Regular;
  if (S_ISDIR(mode)) return ItemBeneath::Kind::Directory;
  if (S_ISLNK(mode)) return ItemBeneath::Kind::Link;
  return ItemBeneath::Kind::Other;
}

// The components of `target` below `root` when the absolute target names the root or
// something in it; none otherwise.
std::optional<std::vector<std::string>> insideRoot(const std::string& root, const std::string& target) {
  // Whole components are compared, so a root "/data" does not match "/database/x", while
  // "/data/x/y" leaves "x" and "y". A ".." in the target stays in the remainder: "/data/../x"
  // passes here and is refused by the walk when it tries to climb above the root.
  const auto rootParts = components(root);
  auto targetParts = components(target);
  if (targetParts.size() < rootParts.size()) return std::nullopt;
  for (size_t i = 0; i < rootParts.size(); ++i) {
    if (rootParts[i] != targetParts[i]) return std::nullopt;
  }
  targetParts.erase(targetParts.begin(), targetParts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()));
  return targetParts;
}

}  // namespace

FileResult<ItemBeneath> ItemBeneath::locate(std::string_view root, std::string_view relative, LastLink lastLink,
                                            FileAccess access) {
  const std::string rootPath(root);
  const std::string shown = rootPath + "/" + std::string(relative);
  if (root.empty() || root.find('\0') != std::string_view::npos || relative.find('\0') != std::string_view::npos) {
    return fileErrorFromErrno(ENOENT, access, shown);
  }
  // The root itself may be reached through links; the confinement starts below it.
  const int rootFd = ::open(rootPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return fileErrorFromErrno(errno, access, rootPath);

  // The directories walked so far, the root first, each with its name in the one before.
  struct Step {
    std::shared_ptr<const int> directory;
    std::string name;
  };
  std::vector<Step> walked{{adopt(rootFd), ""}};
  std::deque<std::string> pending;
  for (auto& part : components(relative)) pending.push_back(std::move(part));
  std::optional<std::string> realRoot;
  int linksFollowed = 0;

  const auto leadsOut = [&] {
    FileError error = fileErrorFromErrno(EACCES, access, shown);
    error.description = "The path " + shown + " leads out of " + rootPath + " through a symbolic link or \"..\"";
    return error;
  };

  while (!pending.empty()) {
    const std::string name = std::move(pending.front());
    pending.pop_front();
    // Going up drops the last step instead of opening ".." on disk, so a directory moved elsewhere
    // during the walk cannot change where this leads.
    if (name == "..") {
      if (walked.size() == 1) return leadsOut();
      walked.pop_back();
      continue;
    }
    const bool last = pending.empty();
    const int directory = *walked.back().directory;
    struct stat info;
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // A followed link whose target's last component is missing also ends here, and the item to
      // create is then the one the link points to.
      if (errno == ENOENT && last)
        return ItemBeneath(walked.back().directory, throughDescriptor(directory, name), Kind::Missing);
      return fileErrorFromErrno(errno, access, shown);
    }
    if (S_ISLNK(info.st_mode) && (!last || lastLink == LastLink::Follow)) {
      // The count covers the whole lookup, so a link that points at itself ends with ELOOP instead
      // of looping for good.
      if (++linksFollowed > kMaxLinks) return fileErrorFromErrno(ELOOP, access, shown);
      std::string target(PATH_MAX, '\0');
      const ssize_t length = ::readlinkat(directory, name.c_str(), target.data(), target.size());
      if (length < 0) return fileErrorFromErrno(errno, access, shown);
      target.resize(static_cast<size_t>(length));
      std::vector<std::string> parts;
      if (!target.empty() && target.front() == '/') {
        // An absolute target is compared by its text, so the root must be in resolved form too. It
        // is worked out once, at the first absolute link.
        if (!realRoot) {
          char* resolved = ::realpath(rootPath.c_str(), nullptr);
          if (!resolved) return fileErrorFromErrno(errno, access, rootPath);
          realRoot = resolved;
          ::free(resolved);
        }
        auto inside = insideRoot(*realRoot, target);
        if (!inside) return leadsOut();
        parts = std::move(*inside);
        // An absolute target starts over at the root; a relative one goes on from the directory
        // that holds the link.
        walked.resize(1);
      } else {
        parts = components(target);
      }
      // With "l/x" and l pointing at "a/b", the queue becomes "a", "b", "x".
      pending.insert(pending.begin(), parts.begin(), parts.end());
      continue;
    }
    if (last) return ItemBeneath(walked.back().directory, throughDescriptor(directory, name), kindOf(info.st_mode));
    if (!S_ISDIR(info.st_mode)) return fileErrorFromErrno(ENOTDIR, access, shown);
    // O_NOFOLLOW makes the open fail if the directory was swapped for a link after the check
    // above.
    const int child = ::openat(directory, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) return fileErrorFromErrno(errno, access, shown);
    walked.push_back({adopt(child), name});
  }

  // The path ends in a directory already walked: the root itself, or one named in its
  // parent (so that the item is never the descriptor's own link in /proc).
  if (walked.size() == 1) return ItemBeneath(walked.front().directory, rootPath, Kind::Directory);
  // For "a/b/.." the stack holds the root and "a", so the item is "a" seen from the root.
  const Step& parent = walked[walked.size() - 2];
  return ItemBeneath(parent.directory, throughDescriptor(*parent.directory, walked.back().name), Kind::Directory);
}

}  // namespace twk
