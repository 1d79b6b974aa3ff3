// The identifier key of the photo library: 32 random bytes, kept as 64 hexadecimal digits
// in one file of the application's container.
#include "platform/foundation/log.hpp"
#include "platform/photos/photo_library.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace twk {

namespace {

constexpr const char* kKeyFileName = "PhotoLibraryKey";
constexpr std::size_t kKeyBytes = 32;

std::string randomKey() {
  std::array<unsigned char, kKeyBytes> bytes{};
  for (std::size_t filled = 0; filled < bytes.size();) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) std::abort();  // the kernel's generator never fails once the system runs
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

bool isKey(const std::string& text) {
  return text.size() == 2 * kKeyBytes && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The key in the file, or none when there is no file or what it holds is not a key.
std::optional<std::string> readKey(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string text(2 * kKeyBytes + 1, '\0');
  const ssize_t length = ::read(file, text.data(), text.size());
  ::close(file);
  if (length < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(length));
  return isKey(text) ? std::optional(text) : std::nullopt;
}

// Writes the key beside `path` and puts it in place whole; an existing good key wins, so
// two programs starting at once end up with the same one. The failure, if any.
std::optional<std::string> keepKey(const std::string& path, const std::string& key) {
  std::string temporary = path + ".XXXXXX";
  const int file = ::mkstemp(temporary.data());
  if (file < 0) return std::strerror(errno);
  // mkstemp makes the file readable by its owner only.
  const bool written = ::write(file, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(file) == 0;
  const int writeError = errno;
  ::close(file);
  if (!written) {
    ::unlink(temporary.c_str());
    return std::strerror(writeError);
  }
  int placed = ::link(temporary.c_str(), path.c_str());
  // A file there that holds no key is replaced.
  if (placed != 0 && errno == EEXIST && !readKey(path)) placed = ::rename(temporary.c_str(), path.c_str());
  const int placeError = errno;
  ::unlink(temporary.c_str());
  if (placed != 0 && placeError != EEXIST) return std::strerror(placeError);
  return std::nullopt;
}

}  // namespace

std::string PhotoLibrary::identifierKeyInFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') {
    log("The photo library's key cannot be kept in %@ (not a folder of the container): its URLs hold for this run only",
        folder);
    return randomKey();
  }
  std::error_code ignored;  // a folder that cannot be made shows as the key's failure below
  std::filesystem::create_directories(folder, ignored);
  const std::string path = folder + "/" + kKeyFileName;
  if (auto kept = readKey(path)) return *kept;
  const std::string key = randomKey();
  if (auto failure = keepKey(path, key)) {
    log("The photo library's key cannot be kept in %@ (%@): its URLs hold for this run only", folder, *failure);
    return key;
  }
  if (auto kept = readKey(path)) return *kept;
  return key;
}

}  // namespace twk
