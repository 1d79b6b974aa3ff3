#include "platform/gstreamer/gst_wav_completion.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace twk {

namespace {

bool readAt(int fd, void* into, size_t size, off_t at) {
  return ::pread(fd, into, size, at) == static_cast<ssize_t>(size);
}

bool writeU32At(int fd, std::uint32_t value, off_t at) {
  unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return ::pwrite(fd, bytes, 4, at) == 4;
}

std::uint32_t u32(const unsigned char* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

bool completeWavSizes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info;
  bool completed = false;
  unsigned char riff[12];
  if (::fstat(fd, &info) == 0 && readAt(fd, riff, sizeof riff, 0) && std::memcmp(riff, "RIFF", 4) == 0 &&
      std::memcmp(riff + 8, "WAVE", 4) == 0) {
    const off_t length = info.st_size;
    std::uint32_t blockAlign = 0;
    for (off_t at = 12; at + 8 <= length;) {
      unsigned char chunk[8];
      if (!readAt(fd, chunk, sizeof chunk, at)) break;
      const std::uint32_t size = u32(chunk + 4);
      if (std::memcmp(chunk, "fmt ", 4) == 0) {
        unsigned char align[2];
        if (size >= 16 && readAt(fd, align, 2, at + 8 + 12)) blockAlign = align[0] | (align[1] << 8);
      } else if (std::memcmp(chunk, "data", 4) == 0) {
        if (blockAlign == 0) break;
        const off_t dataStart = at + 8;
        const off_t dataBytes = (length - dataStart) / blockAlign * blockAlign;
        completed = ::ftruncate(fd, dataStart + dataBytes) == 0 &&
                    writeU32At(fd, static_cast<std::uint32_t>(dataBytes), at + 4) &&
                    writeU32At(fd, static_cast<std::uint32_t>(dataStart + dataBytes - 8), 4);
        break;
      }
      at += 8 + size + (size & 1);
    }
  }
  ::close(fd);
  return completed;
}

}  // namespace twk
