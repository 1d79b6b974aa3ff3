#include "plugins/file/file_read_answers.hpp"

#include "platform/foundation/base64.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/text_encoding.hpp"

#include <string_view>
#include <vector>

namespace {

// Answers once the range has been read: with what `render` makes of it, or with the
// read's error.
class RenderingSink : public TWKFileReadSink {
 public:
  explicit RenderingSink(TWKFileAnswer answer) : answer_(std::move(answer)) {}

  void finish(int errorCode) override {
    if (errorCode != 0) return answer_(twk::fileErrorResult(TWKCommandStatusIOError, errorCode));
    answer_(render());
  }

 protected:
  // The answer made from what was received, which it may take.
  virtual TWKPluginResult::Ptr render() = 0;

 private:
  TWKFileAnswer answer_;
};

// Builds one string from the range.
class TextBuildingSink : public RenderingSink {
 public:
  using RenderingSink::RenderingSink;

 protected:
  std::string text_;
};

TWKPluginResult::Ptr okWith(Json message) {
  return std::make_shared<TWKPluginResult>(TWKCommandStatusOK, std::move(message));
}

class TextSink : public TextBuildingSink {
 public:
  using TextBuildingSink::TextBuildingSink;
  void willReceive(std::uint64_t length, const std::optional<std::string>&) override {
    // Reserves only; the length is an upper limit, and the string's size follows the bytes that
    // really arrive.
    text_.reserve(static_cast<size_t>(length));
  }
  bool receive(std::span<const std::uint8_t> bytes) override {
    text_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }

 private:
  TWKPluginResult::Ptr render() override {
    if (!twk::isValidUTF8(text_)) return twk::fileErrorResult(TWKCommandStatusIOError, ENCODING_ERR);
    return okWith(std::move(text_));
  }
};

// Encodes whole groups of three bytes as they come and carries the rest over, so the
// Base64 text grows with the read and the raw range is never held.
class Base64Sink : public TextBuildingSink {
 public:
  using TextBuildingSink::TextBuildingSink;
  // Pieces of 4 and 5 bytes show the path: the first encodes 3 bytes and carries 1; the second
  // gives 2 bytes to the carry, flushes it, and encodes its remaining 3. The 9 bytes become 12
  // characters, as they would in one piece.
  bool receive(std::span<const std::uint8_t> bytes) override {
    // Tops up a carry left by an earlier piece. A very short piece can run out first, leaving the
    // carry at two bytes for the next call.
    while (!bytes.empty() && (carrySize_ > 0 && carrySize_ < 3)) {
      carry_[carrySize_++] = bytes.front();
      bytes = bytes.subspan(1);
    }
    if (carrySize_ == 3) flushCarry();
    // Rounded down to a multiple of three, since encoding any other length would put "=" padding
    // in the middle of the text.
    const size_t whole = bytes.size() / 3 * 3;
    if (whole > 0) text_ += twk::base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), whole));
    // Leaves at most two bytes, and starts from an empty carry: had the carry stayed partly filled
    // above, the piece would be used up and this loop would not run.
    for (size_t i = whole; i < bytes.size(); ++i) carry_[carrySize_++] = bytes[i];
    return true;
  }

 protected:
  void reserveFor(std::uint64_t length, size_t prefix) {
    // Four characters for each group of three, with a partial group rounded up: 10 bytes give 12 /
    // 3 * 4 = 16 characters.
    text_.reserve(prefix + static_cast<size_t>((length + 2) / 3 * 4));
  }
  std::string finishedBase64() {
    // The last one or two bytes are encoded here with their padding, so nothing may be received
    // afterwards.
    flushCarry();
    return std::move(text_);
  }

 private:
  void flushCarry() {
    if (carrySize_ == 0) return;
    text_ += twk::base64Encode(std::string_view(reinterpret_cast<const char*>(carry_), carrySize_));
    carrySize_ = 0;
  }

  // Holds zero to two bytes between pieces; three only for the moment before a flush.
  std::uint8_t carry_[3] = {};
  size_t carrySize_ = 0;
};

class DataURLSink : public Base64Sink {
 public:
  using Base64Sink::Base64Sink;
  void willReceive(std::uint64_t length, const std::optional<std::string>& mimeType) override {
    const std::string prefix = "data:" + mimeType.value_or("application/octet-stream") + ";base64,";
    reserveFor(length, prefix.size());
    // Has to be in place before the first piece, because `receive` only appends. For "text/plain"
    // the prefix is 23 characters, so a 10-byte range reserves 39.
    text_ = prefix;
  }

 private:
  TWKPluginResult::Ptr render() override { return okWith(finishedBase64()); }
};

// Keeps the range's bytes, which reach the page as they are.
class ArrayBufferSink : public RenderingSink {
 public:
  using RenderingSink::RenderingSink;
  void willReceive(std::uint64_t length, const std::optional<std::string>&) override {
    bytes_.reserve(static_cast<size_t>(length));
  }
  bool receive(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }

 private:
  TWKPluginResult::Ptr render() override {
    return TWKPluginResult::resultWithStatusMessageAsArrayBuffer(TWKCommandStatusOK, Bytes(std::move(bytes_)));
  }

  std::vector<std::uint8_t> bytes_;
};

class BinaryStringSink : public TextBuildingSink {
 public:
  using TextBuildingSink::TextBuildingSink;
  void willReceive(std::uint64_t length, const std::optional<std::string>&) override {
    text_.reserve(static_cast<size_t>(length));
  }
  bool receive(std::span<const std::uint8_t> bytes) override {
    twk::appendBytesAsCharacters(text_, bytes);
    return true;
  }

 private:
  // Needs no validity check, unlike text, because every byte value has a character.
  TWKPluginResult::Ptr render() override { return okWith(std::move(text_)); }
};

}  // namespace

std::shared_ptr<TWKFileReadSink> twk::textReadAnswer(TWKFileAnswer answer) {
  return std::make_shared<TextSink>(std::move(answer));
}

std::shared_ptr<TWKFileReadSink> twk::dataURLReadAnswer(TWKFileAnswer answer) {
  return std::make_shared<DataURLSink>(std::move(answer));
}

std::shared_ptr<TWKFileReadSink> twk::arrayBufferReadAnswer(TWKFileAnswer answer) {
  return std::make_shared<ArrayBufferSink>(std::move(answer));
}

std::shared_ptr<TWKFileReadSink> twk::binaryStringReadAnswer(TWKFileAnswer answer) {
  return std::make_shared<BinaryStringSink>(std::move(answer));
}
