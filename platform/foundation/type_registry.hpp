#pragma once
// File types: MIME types from file name extensions. The types a web page relies on
// come from a built-in table (a browser refuses a module, a WebAssembly stream or a
// font sent with a guessed type); every other extension is looked up in the desktop's
// shared MIME database, whose answers for web files are often another program's
// (".ts" as a translation, ".otf" as a formula template).
#include <optional>
#include <string>
#include <string_view>

namespace twk {

// The MIME type for a file name extension (without the dot, any case), or nothing
// when the extension is unknown.
std::optional<std::string> mimeTypeForExtension(std::string_view extension);

// The built-in web table alone.
std::optional<std::string> webMimeTypeForExtension(std::string_view extension);

}  // namespace twk
