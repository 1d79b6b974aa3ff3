/*
 * Turns an errno value into a file error number, picking the reading or the writing number where
 * the two differ, and joins the system's message and the path into the description.
 */
#include "platform/foundation/file_manager_error.hpp"

#include <cerrno>
#include <cstring>

namespace twk {

FileError fileErrorFromErrno(int errnoValue, FileAccess access, std::string_view path) {
  const bool reading = access == FileAccess::Reading;
  int code;
  switch (errnoValue) {
    case ENOENT:
    case ENOTDIR: code = reading ? FileErrorReadNoSuchFile : FileErrorNoSuchFile; break;
    case EACCES:
    case EPERM:
    case EROFS: code = reading ? FileErrorReadNoPermission : FileErrorWriteNoPermission; break;
    case EFBIG:
    case EOVERFLOW: code = reading ? FileErrorReadTooLarge : FileErrorWriteOutOfSpace; break;
    // A full disk or quota gives the same number for either access, as does a name already taken
    // below.
    case ENOSPC:
    case EDQUOT: code = FileErrorWriteOutOfSpace; break;
    case EEXIST:
    case ENOTEMPTY: code = FileErrorWriteFileExists; break;
    default: code = reading ? FileErrorReadUnknown : FileErrorWriteUnknown;
  }
  return FileError{code, std::string(std::strerror(errnoValue)) + ": " + std::string(path)};
}

}  // namespace twk
