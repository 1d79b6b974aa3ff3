/*
 * Gathers a body as an ordered queue of memory pieces and open file ranges, then hands it over as
 * a GInputStream. takeStream moves the queue into the stream and leaves the body empty. Plain and
 * pollable reads both go through readPieces, which serves the front piece and advances it. A file
 * is closed when its piece is destroyed: once used up, when the stream is closed, or with its
 * owner.
 */
#include "platform/gtk/gtk_scheme_body.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace twk {

// The source gives up its descriptor, so only one of the two pieces closes the file.
SchemeBody::Piece::Piece(Piece&& other) noexcept
    : bytes(std::move(other.bytes)), file(std::exchange(other.file, -1)), offset(other.offset), length(other.length) {}

SchemeBody::Piece::~Piece() {
  if (file >= 0) close(file);
}

void SchemeBody::appendBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  // Bytes join the last piece only if it is a memory piece; after a file a new one starts, which
  // keeps the body in order.
  if (pieces_.empty() || pieces_.back().file >= 0) pieces_.emplace_back();
  pieces_.back().bytes.append(bytes);
  pieces_.back().length += bytes.size();
  size_ += bytes.size();
}

bool SchemeBody::appendFile(const std::string& path, std::uint64_t offset, std::uint64_t length) {
  // Opened now rather than at the first read, so a file that cannot be opened is reported to the
  // caller. The range is not compared with the file's size here.
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  Piece& piece = pieces_.emplace_back();
  piece.file = file;
  piece.offset = offset;
  piece.length = length;
  size_ += length;
  return true;
}

}  // namespace twk

namespace {

struct TwkSchemeBodyStream {
  GInputStream parent;
  // A pointer, because GObject allocates the instance as plain memory and runs no C++ constructor
  // or destructor; init and finalize create and delete the queue.
  std::deque<twk::SchemeBody::Piece>* pieces;
  std::size_t largestRead;
};

struct TwkSchemeBodyStreamClass {
  GInputStreamClass parent;
};

void twk_scheme_body_stream_pollable_init(GPollableInputStreamInterface* interface);

G_DEFINE_TYPE_WITH_CODE(TwkSchemeBodyStream, twk_scheme_body_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, twk_scheme_body_stream_pollable_init))

gssize readPieces(TwkSchemeBodyStream* stream, void* buffer, gsize count, GError** error) {
  // Used-up pieces are dropped first: a file piece of length zero left in front would read nothing
  // and be taken for a file that ended early.
  auto& pieces = *stream->pieces;
  while (!pieces.empty() && pieces.front().length == 0) pieces.pop_front();
  if (pieces.empty()) return 0;
  auto& piece = pieces.front();
  // One read stays within one piece: asked for 4096 bytes with 1000 left in front, it gives at
  // most 1000, and the following piece waits for a later read.
  const std::size_t wanted = std::min<std::uint64_t>({count, stream->largestRead, piece.length});
  gssize read = 0;
  if (piece.file < 0) {
    std::memcpy(buffer, piece.bytes.data() + piece.offset, wanted);
    read = static_cast<gssize>(wanted);
  } else {
    do {
      read = pread(piece.file, buffer, wanted, static_cast<off_t>(piece.offset));
    } while (read < 0 && errno == EINTR);
    if (read < 0) {
      const int code = errno;
      g_set_error(error, G_IO_ERROR, g_io_error_from_errno(code), "The file could not be read: %s", g_strerror(code));
      return -1;
    }
    // Returning 0 here would look like the normal end of the stream, and a body cut short would
    // pass for complete.
    if (read == 0) {
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "The file ended before the bytes announced for it");
      return -1;
    }
  }
  piece.offset += static_cast<std::uint64_t>(read);
  piece.length -= static_cast<std::uint64_t>(read);
  return read;
}

gssize readStream(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  return readPieces(reinterpret_cast<TwkSchemeBodyStream*>(stream), buffer, count, error);
}

gboolean closeStream(GInputStream* stream, GCancellable*, GError**) {
  // Files not yet read to the end are closed now instead of when the last reference goes; the
  // queue itself stays until finalize.
  reinterpret_cast<TwkSchemeBodyStream*>(stream)->pieces->clear();
  return TRUE;
}

void twk_scheme_body_stream_finalize(GObject* object) {
  delete reinterpret_cast<TwkSchemeBodyStream*>(object)->pieces;
  G_OBJECT_CLASS(twk_scheme_body_stream_parent_class)->finalize(object);
}

void twk_scheme_body_stream_class_init(TwkSchemeBodyStreamClass* streamClass) {
  G_OBJECT_CLASS(streamClass)->finalize = twk_scheme_body_stream_finalize;
  G_INPUT_STREAM_CLASS(streamClass)->read_fn = readStream;
  G_INPUT_STREAM_CLASS(streamClass)->close_fn = closeStream;
}

void twk_scheme_body_stream_init(TwkSchemeBodyStream* stream) {
  stream->pieces = new std::deque<twk::SchemeBody::Piece>();
}

// Pollable, with every read ready at once (files and bytes never make a reader wait),
// when the reads are small: GLib then makes each read on the calling thread, which is
// faster for them than handing it to a worker thread and back. WebKit's own larger reads
// are faster on a worker thread, where each overlaps the main thread's work on the piece
// before it (both measured).
gboolean canPoll(GPollableInputStream* stream) {
  return reinterpret_cast<TwkSchemeBodyStream*>(stream)->largestRead == twk::kSchemeBodyInlineRead;
}
gboolean isReadable(GPollableInputStream*) { return TRUE; }

GSource* createSource(GPollableInputStream* stream, GCancellable* cancellable) {
  // A timeout of zero is ready at once. The pollable source holds its own reference to it, so ours
  // is dropped.
  GSource* ready = g_timeout_source_new(0);
  GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
  g_source_unref(ready);
  return source;
}

gssize readNonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
  return readPieces(reinterpret_cast<TwkSchemeBodyStream*>(stream), buffer, count, error);
}

void twk_scheme_body_stream_pollable_init(GPollableInputStreamInterface* interface) {
  interface->can_poll = canPoll;
  interface->is_readable = isReadable;
  interface->create_source = createSource;
  interface->read_nonblocking = readNonblocking;
}

}  // namespace

namespace twk {

GInputStream* SchemeBody::takeStream() {
  auto* stream = static_cast<TwkSchemeBodyStream*>(g_object_new(twk_scheme_body_stream_get_type(), nullptr));
  *stream->pieces = std::move(pieces_);
  // Chosen before size_ is reset below. The cap is also the mark by which canPoll tells a stream
  // of small reads.
  stream->largestRead = size_ <= kSchemeBodyInlineReadsUpTo ? kSchemeBodyInlineRead : G_MAXSIZE;
  // A moved-from deque has no specified contents, so it is emptied explicitly.
  pieces_.clear();
  size_ = 0;
  return G_INPUT_STREAM(stream);
}

}  // namespace twk
