#pragma once
// Where a filesystem delivers a read: the size and type first, then the bytes in
// pieces, then the outcome. Readers that turn the bytes into something else (Base64,
// text) do it piece by piece and never hold the raw range and its rendering at once.
#include "platform/foundation/file_manager_handle.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class TWKFileReadSink {
 public:
  virtual ~TWKFileReadSink() = default;
  // Once, when the range is open: at most how many bytes follow, and their MIME type.
  virtual void willReceive(std::uint64_t length, const std::optional<std::string>& mimeType) = 0;
  // The next piece of the range. Returning false stops the read.
  virtual bool receive(std::span<const std::uint8_t> bytes) = 0;
  // Once, last: 0 when the whole range was delivered, else a file error code.
  virtual void finish(int errorCode) = 0;

  // A sink that takes the range of an open file instead of its bytes (whoever reads them
  // later, as they are wanted): a filesystem on disk then hands it over in one call, in
  // place of every receive.
  virtual bool takesFiles() const { return false; }
  virtual void receiveFile(twk::FileHandle file, std::uint64_t offset, std::uint64_t length);
};
