#pragma once
// Failures of the file manager, carried as the platform's file error numbers so that
// callers can tell a missing file from a full disk without looking at errno.
#include "platform/foundation/result.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace twk {

// The platform's file error numbers.
enum FileErrorCode : int {
  FileErrorNoSuchFile = 4,
  FileErrorReadUnknown = 256,
  FileErrorReadNoPermission = 257,
  FileErrorReadNoSuchFile = 260,
  FileErrorReadTooLarge = 263,
  FileErrorWriteUnknown = 512,
  FileErrorWriteNoPermission = 513,
  FileErrorWriteFileExists = 516,
  FileErrorWriteOutOfSpace = 640,
};

struct FileError {
  int code = FileErrorWriteUnknown;
  std::string description;
};

// Whether a failing call was reading (an item's content, attributes, listing) or
// changing something on disk: the same errno means a different platform number.
enum class FileAccess { Reading, Writing };

// The platform number for `errnoValue`, with a description that names the path.
FileError fileErrorFromErrno(int errnoValue, FileAccess access, std::string_view path);

// A value (nothing, by default), or the failure that prevented it.
template <typename T = void>
using FileResult = Result<T, FileError>;

}  // namespace twk
