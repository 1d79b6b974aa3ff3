#include "platform/foundation/type_registry.hpp"

#include <gtest/gtest.h>

TEST(TypeRegistry, KnownExtensionsInAnyCaseUnknownOnesNothing) {
  const std::pair<const char*, const char*> known[] = {
      {"html", "text/html"}, {"PNG", "image/png"}, {"js", "application/javascript"}, {"mp3", "audio/mpeg"},
      {"json", "application/json"}, {"css", "text/css"},
  };
  for (const auto& [extension, mime] : known) {
    auto type = twk::mimeTypeForExtension(extension);
    ASSERT_TRUE(type) << extension;
    EXPECT_EQ(*type, mime) << extension;
  }
  EXPECT_FALSE(twk::mimeTypeForExtension("zzqqunknown"));
  EXPECT_FALSE(twk::mimeTypeForExtension(""));
}
