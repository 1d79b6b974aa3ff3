#include "platform/foundation/type_registry.hpp"

#include <gio/gio.h>

#include <memory>

namespace twk {

std::optional<std::string> mimeTypeForExtension(std::string_view extension) {
  if (extension.empty()) return std::nullopt;
  const std::string name = "file." + std::string(extension);
  // Guessing from the name alone: "uncertain" is set for types that could also be told
  // by content (html, json), so only the generic unknown type counts as no answer.
  std::unique_ptr<gchar, decltype(&g_free)> type(g_content_type_guess(name.c_str(), nullptr, 0, nullptr), g_free);
  if (!type || g_content_type_is_unknown(type.get())) return std::nullopt;
  std::unique_ptr<gchar, decltype(&g_free)> mime(g_content_type_get_mime_type(type.get()), g_free);
  if (!mime) return std::nullopt;
  return std::string(mime.get());
}

}  // namespace twk
