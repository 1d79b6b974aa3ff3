/*
 * Runs a table of URLs through appSchemeMediaPath with scheme "app" and folder "/b/www", pairing
 * each with the expected path or nullopt.
 */
#include "platform/web_extension/app_scheme_path.hpp"

#include <gtest/gtest.h>

TEST(AppSchemeMediaPath, LeadsIntoTheWebFolderAndNowhereElse) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  };
  // Escaped dots must behave like plain ones. In "media/%2e%2e/%2e%2e/secret.ogg" the first pair
  // cancels "media" and the second is left in front, so the path is refused.
  const Case cases[] = {
      {"app://localhost/media/song.ogg", "/b/www/media/song.ogg"},
      {"app://localhost/media/a%20b.ogg?t=1#x", "/b/www/media/a b.ogg"},
      {"app://localhost/./media//song.ogg", "/b/www/media/song.ogg"},
      {"app://localhost/media/../song.ogg", "/b/www/song.ogg"},
      {"app://localhost/../secret.ogg", std::nullopt},
      {"app://localhost/%2e%2e/secret.ogg", std::nullopt},
      {"app://localhost/media/%2e%2e/%2e%2e/secret.ogg", std::nullopt},
      {"app://localhost/_app_file_/etc/passwd", std::nullopt},
      {"app://localhost/bad%zzescape.ogg", std::nullopt},
      {"app://localhost/cut%2", std::nullopt},
      {"app://localhost/nul%00.ogg", std::nullopt},
      {"app://localhost/", std::nullopt},
      {"app://localhost", std::nullopt},
      {"other://localhost/media/song.ogg", std::nullopt},
      {"http://localhost/media/song.ogg", std::nullopt},
  };
  for (const auto& c : cases) {
    // The URI is printed on failure, because the line number is the same for all cases.
    EXPECT_EQ(twk::appSchemeMediaPath(c.uri, "app", "/b/www"), c.path) << c.uri;
  }
}
