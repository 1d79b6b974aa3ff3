/*
 * Turns a streamed read into a single callback: `readFileAtURL` passes a collecting sink to the
 * filesystem's own `streamFileAtURL`, so a filesystem implements only the streaming form. The
 * callback runs when that stream calls `finish`.
 */
#include "plugins/file/file_system.hpp"

namespace {

// Gathers the range into one buffer of the announced size.
class CollectingSink : public TWKFileReadSink {
 public:
  explicit CollectingSink(TWKFileSystem::ReadCallback callback) : callback_(std::move(callback)) {}

  void willReceive(std::uint64_t length, const std::optional<std::string>& mimeType) override {
    bytes_.reserve(static_cast<size_t>(length));
    mimeType_ = mimeType;
  }
  bool receive(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  void finish(int errorCode) override {
    if (errorCode == 0) {
      // Moves the buffer out, so the bytes are not copied here and the sink is spent afterwards.
      callback_(std::move(bytes_), std::move(mimeType_), 0);
    } else {
      // Bytes received before the failure are withheld, so a caller never mistakes part of a range
      // for the whole.
      callback_(std::nullopt, std::nullopt, errorCode);
    }
  }

 private:
  TWKFileSystem::ReadCallback callback_;
  Bytes bytes_;
  std::optional<std::string> mimeType_;
};

}  // namespace

void TWKFileSystem::readFileAtURL(const TWKFilesystemURL& url, std::int64_t start, std::int64_t end,
                                  ReadCallback callback) {
  streamFileAtURL(url, start, end, std::make_shared<CollectingSink>(std::move(callback)));
}
