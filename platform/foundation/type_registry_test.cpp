#include "platform/foundation/type_registry.hpp"

#include <gtest/gtest.h>

TEST(TypeRegistry, WebFilesGetTheTypesBrowsersRequireWhateverTheSharedDatabaseSays) {
  // Each of these is refused or misread by a browser under the shared database's type
  // (a wasm stream, a module, a font, an MPEG transport stream segment).
  const std::pair<const char*, const char*> web[] = {
      {"html", "text/html"},        {"PNG", "image/png"},       {"js", "text/javascript"},
      {"mjs", "text/javascript"},   {"cjs", "text/javascript"}, {"json", "application/json"},
      {"map", "application/json"},  {"css", "text/css"},        {"webmanifest", "application/manifest+json"},
      {"WASM", "application/wasm"}, {"woff2", "font/woff2"},    {"otf", "font/otf"},
      {"ttf", "font/ttf"},          {"svg", "image/svg+xml"},   {"mp3", "audio/mpeg"},
      {"ogg", "audio/ogg"},         {"webm", "video/webm"},     {"mp4", "video/mp4"},
      {"ts", "video/mp2t"},
  };
  for (const auto& [extension, mime] : web) {
    EXPECT_EQ(twk::mimeTypeForExtension(extension), std::optional<std::string>(mime)) << extension;
  }
}

TEST(TypeRegistry, OtherExtensionsComeFromTheSharedDatabaseUnknownOnesNothing) {
  EXPECT_FALSE(twk::webMimeTypeForExtension("odt"));
  EXPECT_EQ(twk::mimeTypeForExtension("odt"), std::optional<std::string>("application/vnd.oasis.opendocument.text"));
  EXPECT_FALSE(twk::mimeTypeForExtension("zzqqunknown"));
  EXPECT_FALSE(twk::mimeTypeForExtension(""));
}
