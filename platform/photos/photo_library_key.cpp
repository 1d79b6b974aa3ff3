// The identifier key of the photo library: 32 random bytes, kept as 64 hexadecimal digits
// in one file of a folder no page reaches.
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

// What the key file holds. Only a file read whole that holds no key is damaged; one that
// cannot be read now (no descriptor left, a lock, a failing disk) is kept as it is.
struct KeyFile {
  enum class State { Missing, Key, Damaged, Unreadable } state;
  std::string text;  // the key, or why the file cannot be read
};

KeyFile readKey(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    if (errno == ENOENT) return {KeyFile::State::Missing, {}};
    return {KeyFile::State::Unreadable, std::strerror(errno)};
  }
  std::string text(2 * kKeyBytes + 1, '\0');
  const ssize_t length = ::read(file, text.data(), text.size());
  const int readError = errno;
  ::close(file);
  if (length < 0) return {KeyFile::State::Unreadable, std::strerror(readError)};
  text.resize(static_cast<std::size_t>(length));
  if (!isKey(text)) return {KeyFile::State::Damaged, {}};
  return {KeyFile::State::Key, text};
}

// Writes the key beside `path` and puts it in place whole. A good key already there wins,
// so that two programs starting at once end up with the same one; a damaged one is
// replaced. The failure, if any.
std::optional<std::string> keepKey(const std::string& path, const std::string& key, bool replacing) {
  std::string temporary = path + ".XXXXXX";
  const int file = ::mkstemp(temporary.data());  // readable by its owner only
  if (file < 0) return std::strerror(errno);
  const bool written = ::write(file, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(file) == 0;
  const int writeError = errno;
  ::close(file);
  if (!written) {
    ::unlink(temporary.c_str());
    return std::strerror(writeError);
  }
  const int placed = replacing ? ::rename(temporary.c_str(), path.c_str()) : ::link(temporary.c_str(), path.c_str());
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
  const KeyFile found = readKey(path);
  if (found.state == KeyFile::State::Key) return found.text;
  std::string key = randomKey();
  if (found.state == KeyFile::State::Unreadable) {
    log("The photo library's key in %@ cannot be read now (%@): its URLs hold for this run only", folder, found.text);
    return key;
  }
  if (found.state == KeyFile::State::Damaged)
    log("The photo library's key in %@ is damaged: a new one replaces it", folder);
  if (auto failure = keepKey(path, key, found.state == KeyFile::State::Damaged)) {
    log("The photo library's key cannot be kept in %@ (%@): its URLs hold for this run only", folder, *failure);
    return key;
  }
  const KeyFile kept = readKey(path);
  return kept.state == KeyFile::State::Key ? kept.text : key;
}

}  // namespace twk
