#include "platform/foundation/type_registry.hpp"

#include "platform/foundation/ascii_case.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace twk {

namespace {

// Types as browsers and the WHATWG MIME sniffing standard name them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 48> kWebTypes = {{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"xhtml", "application/xhtml+xml"},
    {"css", "text/css"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"cjs", "text/javascript"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"wasm", "application/wasm"},
    {"xml", "application/xml"},
    {"txt", "text/plain"},
    {"csv", "text/csv"},
    {"md", "text/markdown"},
    {"pdf", "application/pdf"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"png", "image/png"},
    {"apng", "image/apng"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"bmp", "image/bmp"},
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"aac", "audio/aac"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"opus", "audio/ogg"},
    {"wav", "audio/wav"},
    {"flac", "audio/flac"},
    {"weba", "audio/webm"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"mov", "video/quicktime"},
    {"webm", "video/webm"},
    {"ogv", "video/ogg"},
    {"ts", "video/mp2t"},
    {"m3u8", "application/vnd.apple.mpegurl"},
    {"mpd", "application/dash+xml"},
    {"vtt", "text/vtt"},
}};

}  // namespace

std::optional<std::string> webMimeTypeForExtension(std::string_view extension) {
  const std::string lowered = lowercase(extension);
  for (const auto& [known, type] : kWebTypes) {
    if (known == lowered) return std::string(type);
  }
  return std::nullopt;
}

std::optional<std::string> mimeTypeForExtension(std::string_view extension) {
  // An empty extension would otherwise make the bare name "file." for the lookup below.
  if (extension.empty()) return std::nullopt;
  if (auto web = webMimeTypeForExtension(extension)) return web;
  // GIO matches whole file names, so the extension is given a made-up one: "odt" is looked up as
  // "file.odt". It is passed on in the caller's case, not lowered.
  const std::string name = "file." + std::string(extension);
  // Guessing from the name alone: "uncertain" is set for types that could also be told
  // by content (html, json), so only the generic unknown type counts as no answer.
  g_autofree gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
  if (!type || g_content_type_is_unknown(type)) return std::nullopt;
  // A GIO content type is a platform-specific name, so it is converted to a MIME type, and the
  // conversion may have no answer.
  g_autofree gchar* mime = g_content_type_get_mime_type(type);
  if (!mime) return std::nullopt;
  // The result is copied because g_autofree releases both GIO strings when the function returns.
  return std::string(mime);
}

}  // namespace twk
