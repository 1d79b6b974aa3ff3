#pragma once
// File types: MIME types from file name extensions (the desktop's shared MIME database).
#include <optional>
#include <string>
#include <string_view>

namespace twk {

// The MIME type registered for a file name extension (without the dot, any case),
// or nothing when the extension is unknown.
std::optional<std::string> mimeTypeForExtension(std::string_view extension);

}  // namespace twk
