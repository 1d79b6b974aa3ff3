#pragma once
// The body of an answer to an application scheme request, as the stream WebKit reads:
// pieces of bytes and ranges of files, in order. A file is opened when its range is
// added and read only as WebKit asks for it, so that a large file is never held whole in
// memory; a file that holds fewer bytes than its range by then fails the stream.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

typedef struct _GInputStream GInputStream;

namespace twk {

// WebKit hands every read of a scheme's stream to the web process as one message, and
// it sends a message longer than 4 KiB through a shared memory region that it maps and
// unmaps for that one message, which costs more than the copy. Reads of at most this
// many bytes (4 KiB less room for the message's own fields) travel inside their
// messages: measured, a third of the CPU time in our process and twice the speed.
inline constexpr std::size_t kSchemeBodyInlineRead = 4096 - 256;
// The web process's work for each piece of a fetched body grows with the number of
// pieces it already holds, so that twice as many pieces cost it four times as much, and
// it is that process that sets the pace: measured, the smaller reads win below about
// 30 MiB and lose above. Larger bodies are read in the pieces WebKit asks for.
inline constexpr std::uint64_t kSchemeBodyInlineReadsUpTo = std::uint64_t{24} * 1024 * 1024;

class SchemeBody {
 public:
  void appendBytes(std::string_view bytes);
  // False, and nothing added, when the file cannot be opened.
  bool appendFile(const std::string& path, std::uint64_t offset, std::uint64_t length);
  std::uint64_t size() const { return size_; }

  // A new stream (the caller owns its reference) over the pieces, which it takes over:
  // the body is empty afterwards.
  GInputStream* takeStream();

  // One piece: bytes of its own, or a range of an open file that it closes.
  struct Piece {
    std::string bytes;
    int file = -1;
    // Where the rest of the piece starts (in `bytes`, or in the file) and how long it is.
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    Piece() = default;
    Piece(Piece&& other) noexcept;
    Piece& operator=(Piece&& other) = delete;
    ~Piece();
  };

 private:
  std::deque<Piece> pieces_;
  std::uint64_t size_ = 0;
};

}  // namespace twk
