/*
 * A GStreamer source element that plays the application's media files from its own URL scheme.
 * registerSchemeMediaSource() stores the scheme and web folder for the process and registers the
 * element. After that, setURI() maps a URI to a path, start() opens the file and records its size,
 * fill() reads blocks at given offsets, and stop() closes it. The base class drives these calls
 * through the function table set up in class_init.
 */
#include "platform/web_extension/scheme_media_source.hpp"

#include "platform/web_extension/app_scheme_path.hpp"

#include <fcntl.h>
#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Process-wide, because the protocol query receives only a type and no instance that could carry
// the scheme.
std::string& sourceScheme() {
  static std::string scheme;
  return scheme;
}

std::string& sourceWwwFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

// A byte source over the named file, seekable, as a file source is.
struct TwkSchemeMediaSource {
  // Has to stay the first member: GObject casts treat a pointer to this struct as a pointer to its
  // parent.
  GstBaseSrc parent_instance;
  gchar* uri;
  gchar* path;
  // -1 while no file is open.
  int fd;
  // Taken once in start(); getSize() and the end check in fill() both rely on it.
  guint64 size;
};

struct TwkSchemeMediaSourceClass {
  GstBaseSrcClass parent_class;
};

// Declared ahead because the type definition below refers to it, while its body needs the
// functions that follow.
static void twk_scheme_media_source_uri_handler_init(gpointer iface, gpointer);

G_DEFINE_TYPE_WITH_CODE(TwkSchemeMediaSource, twk_scheme_media_source, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, twk_scheme_media_source_uri_handler_init))

namespace {

TwkSchemeMediaSource* asSource(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, twk_scheme_media_source_get_type(), TwkSchemeMediaSource);
}

GstURIType uriType(GType) { return GST_URI_SRC; }

const gchar* const* uriProtocols(GType) {
  // Filled on the first call and pointing into the stored string, so the scheme must be set before
  // that call and left unchanged afterwards.
  static const gchar* protocols[] = {sourceScheme().c_str(), nullptr};
  return protocols;
}

// The caller owns and frees the returned copy; it is null while no URI is set.
gchar* currentURI(GstURIHandler* handler) { return g_strdup(asSource(handler)->uri); }

gboolean setURI(GstURIHandler* handler, const gchar* uri, GError** error) {
  auto* source = asSource(handler);
  const auto path = twk::appSchemeMediaPath(uri ? uri : "", sourceScheme(), sourceWwwFolder());
  if (!path) {
    g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "%s names no file of the application's web folder",
                uri ? uri : "(none)");
    return FALSE;
  }
  // The old values are released only once the new URI has been accepted, so a refused one leaves
  // the source as it was.
  g_free(source->uri);
  g_free(source->path);
  source->uri = g_strdup(uri);
  source->path = g_strdup(path->c_str());
  return TRUE;
}

gboolean start(GstBaseSrc* base) {
  auto* source = asSource(base);
  struct stat status {};
  source->fd = source->path ? open(source->path, O_RDONLY | O_CLOEXEC) : -1;
  // Only regular files pass, since their st_size gives the length that the end check and seeking
  // depend on. The order matters: fstat runs only on an open descriptor.
  if (source->fd < 0 || fstat(source->fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    GST_ELEMENT_ERROR(base, RESOURCE, OPEN_READ, ("Could not open %s", source->uri ? source->uri : "(none)"),
                      ("%s", g_strerror(errno)));
    if (source->fd >= 0) close(source->fd);
    // Marks the file as closed, so that stop() does not close the descriptor number a second time.
    source->fd = -1;
    return FALSE;
  }
  source->size = static_cast<guint64>(status.st_size);
  return TRUE;
}

gboolean stop(GstBaseSrc* base) {
  auto* source = asSource(base);
  if (source->fd >= 0) close(source->fd);
  source->fd = -1;
  return TRUE;
}

gboolean getSize(GstBaseSrc* base, guint64* size) {
  *size = asSource(base)->size;
  return TRUE;
}

// Any position can be read next, as fill() takes an absolute offset and keeps no read position.
gboolean isSeekable(GstBaseSrc*) { return TRUE; }

GstFlowReturn fill(GstBaseSrc* base, guint64 offset, guint length, GstBuffer* buffer) {
  auto* source = asSource(base);
  if (offset >= source->size) return GST_FLOW_EOS;
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) return GST_FLOW_ERROR;
  gsize filled = 0;
  // pread may return fewer bytes than asked for, so the loop goes on until the block is full, the
  // file ends or a read fails.
  while (filled < length) {
    const ssize_t read = pread(source->fd, map.data + filled, length - filled, static_cast<off_t>(offset + filled));
    // A signal interrupted the read before any data came; the same range is tried again.
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    filled += static_cast<gsize>(read);
  }
  gst_buffer_unmap(buffer, &map);
  if (filled == 0) {
    GST_ELEMENT_ERROR(base, RESOURCE, READ, (nullptr), ("%s", g_strerror(errno)));
    return GST_FLOW_ERROR;
  }
  // The last block is usually short. Asked for 4096 bytes at offset 8192 of a 10000-byte file, the
  // loop reads 1808, so the buffer shrinks to 1808 and its end offset is 10000.
  gst_buffer_resize(buffer, 0, static_cast<gssize>(filled));
  GST_BUFFER_OFFSET(buffer) = offset;
  GST_BUFFER_OFFSET_END(buffer) = offset + filled;
  return GST_FLOW_OK;
}

// Frees only the strings, as the descriptor belongs to the start() and stop() pair. The parent's
// finalize comes last because it releases the instance itself.
void finalize(GObject* object) {
  auto* source = asSource(object);
  g_free(source->uri);
  g_free(source->path);
  G_OBJECT_CLASS(twk_scheme_media_source_parent_class)->finalize(object);
}

}  // namespace

static void twk_scheme_media_source_uri_handler_init(gpointer iface, gpointer) {
  auto* handler = static_cast<GstURIHandlerInterface*>(iface);
  handler->get_type = uriType;
  handler->get_protocols = uriProtocols;
  handler->get_uri = currentURI;
  handler->set_uri = setURI;
}

static void twk_scheme_media_source_class_init(TwkSchemeMediaSourceClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  auto* base = GST_BASE_SRC_CLASS(klass);
  base->start = start;
  base->stop = stop;
  base->get_size = getSize;
  base->is_seekable = isSeekable;
  base->fill = fill;
  gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Application scheme media source", "Source/File",
                                        "Reads the application's media files for its own URL scheme", "Tanwick");
  // Any caps are allowed: the element hands out raw bytes and leaves finding the media type to
  // elements downstream.
  static GstStaticPadTemplate source = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
  gst_element_class_add_static_pad_template(GST_ELEMENT_CLASS(klass), &source);
}

static void twk_scheme_media_source_init(TwkSchemeMediaSource* self) {
  self->uri = nullptr;
  self->path = nullptr;
  // GObject hands over zeroed memory, but 0 is a valid descriptor, so "not open" has to be set
  // explicitly.
  self->fd = -1;
  self->size = 0;
  gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_BYTES);
}

namespace twk {

void registerSchemeMediaSource(const std::string& scheme, const std::string& wwwFolder) {
  // The first registration holds for the life of the process; later calls change nothing, even
  // with another scheme or folder.
  if (!sourceScheme().empty()) return;
  // Both values have to be in place before the element is registered, because registration asks
  // uriProtocols() for the scheme.
  sourceScheme() = scheme;
  sourceWwwFolder() = wwwFolder;
  // Returns at once if GStreamer has already been initialised.
  gst_init(nullptr, nullptr);
  // Above the rank of any other source that may claim the scheme.
  gst_element_register(nullptr, "tanwickschememediasrc", GST_RANK_PRIMARY + 1, twk_scheme_media_source_get_type());
}

}  // namespace twk
