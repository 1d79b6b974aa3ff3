#pragma once
// Failures of the file manager, carried as the platform's file error numbers so that
// callers can tell a missing file from a full disk without looking at errno.
#include <optional>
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

// A value, or the failure that prevented it.
template <typename T>
class FileResult {
 public:
  FileResult(T value) : value_(std::move(value)) {}
  FileResult(FileError error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const FileError& error() const { return *error_; }

 private:
  std::optional<T> value_;
  std::optional<FileError> error_;
};

}  // namespace twk
