/*
 * Builds the new content in a temporary file beside the target and renames it over the target on
 * commit. toPath creates and opens that file, and committed_ decides whether the destructor
 * unlinks it, so moving a writer has to hand that duty over.
 */
#include "platform/foundation/file_manager_atomic_writer.hpp"

#include "platform/foundation/file_manager.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include <cerrno>

namespace twk {

FileResult<AtomicFileWriter> AtomicFileWriter::toPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos)
    return fileErrorFromErrno(ENOENT, FileAccess::Writing, path);
  const std::string building = temporaryPathBeside(path);
  TWK_TRY(FileManager::defaultManager().createFileAtPath(building));
  // The new content takes the old file's permissions, as rewriting it in place would.
  struct stat existing;
  if (::stat(std::string(path).c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ::chmod(building.c_str(), existing.st_mode & 07777);
  }
  auto file = FileHandle::forUpdatingAtPath(building);
  if (!file) {
    ::unlink(building.c_str());
    return file.error();
  }
  return AtomicFileWriter(std::move(file.value()), std::string(path));
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : file_(std::move(other.file_)), target_(std::move(other.target_)), committed_(other.committed_) {
  // The moved-from writer must not unlink the file that now belongs to this one.
  other.committed_ = true;
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!committed_) ::unlink(file_.path().c_str());
}

FileResult<> AtomicFileWriter::commit() {
  // The content is flushed before the rename, so the target's name is not given to bytes that have
  // yet to reach the disk.
  TWK_TRY(file_.synchronize());
  if (::rename(file_.path().c_str(), target_.c_str()) != 0)
    return fileErrorFromErrno(errno, FileAccess::Writing, target_);
  committed_ = true;
  return {};
}

}  // namespace twk
