#pragma once
// Writes a whole file so that readers see the old content or the new, never a part:
// the bytes go to a hidden file beside the target, which takes the target's name in
// one step when the writer commits. A writer that ends without committing removes its
// file, so a failure leaves nothing behind. A file that is replaced keeps its
// permissions.
#include "platform/foundation/file_manager_handle.hpp"

#include <optional>

namespace twk {

class AtomicFileWriter {
 public:
  static FileResult<AtomicFileWriter> toPath(std::string_view path);

  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
  ~AtomicFileWriter();

  FileResult<> write(std::span<const std::uint8_t> bytes) { return file_.write(bytes); }
  // Flushes to disk and replaces whatever is at the target path.
  FileResult<> commit();

 private:
  AtomicFileWriter(FileHandle file, std::string target) : file_(std::move(file)), target_(std::move(target)) {}

  FileHandle file_;
  std::string target_;
  bool committed_ = false;
};

}  // namespace twk
