#include "plugins/file/filesystem_url.hpp"
#include "plugins/file/path_components.hpp"

#include <gtest/gtest.h>

namespace {

// For `fullPath`, an empty string means the root, while nullopt means the address is not one this
// class understands.
struct ParseCase {
  const char* text;
  std::optional<std::string> name;
  std::optional<std::string> fullPath;
};

TEST(FilesystemURL, SplitsNameAndFullPath) {
  // "/temporary/x?v=/a/b" is split at the second slash of the path, and the query is appended
  // afterwards, so its slashes never separate anything. The trailing slash of "dir/" is already
  // gone from `Url::path()`. An escaped "%3F" decodes to "?", which in a full path looks the same
  // as the start of a query.
  const ParseCase cases[] = {
      {"twkfile://localhost/persistent/dir/a%20b.txt", "persistent", "/dir/a b.txt"},
      {"twkfile://localhost/persistent/dir/", "persistent", "/dir"},
      {"twkfile://localhost/persistent/", "persistent", ""},
      {"twkfile://localhost/persistent", "persistent", ""},
      {"twkfile://localhost/", std::nullopt, ""},
      {"twkfile://localhost/temporary/x?v=1", "temporary", "/x?v=1"},
      {"twkfile://localhost/temporary/x?v=a%20b%25", "temporary", "/x?v=a b%"},
      {"twkfile://localhost/temporary/x?v=/a/b", "temporary", "/x?v=/a/b"},
      {"twkfile://localhost/temporary/?v=/a/b", "temporary", "?v=/a/b"},
      {"twkfile://localhost/temporary?v=/a", "temporary", "?v=/a"},
      {"twkfile://localhost/assets-library/asset/asset.JPG?id=1234&ext=JPG", "assets-library",
       "/asset/asset.JPG?id=1234&ext=JPG"},
      {"assets-library://asset/asset.JPG?id=1234&ext=JPG", "assets-library", "/asset/asset.JPG?id=1234&ext=JPG"},
      {"assets-library:/", "assets-library", ""},
      {"twkfile://localhost/temporary/what%3F.txt", "temporary", "/what?.txt"},
      {"twkfile://otherhost/persistent/a", std::nullopt, std::nullopt},
      {"file:///tmp/a", std::nullopt, std::nullopt},
      {"TWKFILE://localhost/persistent/a", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto url = TWKFilesystemURL::fileSystemURLWithString(c.text);
    // Even the rejected addresses are well-formed URLs; only the name and path stay unset.
    ASSERT_TRUE(url.url()) << c.text;
    EXPECT_EQ(url.fileSystemName(), c.name) << c.text;
    EXPECT_EQ(url.fullPath(), c.fullPath) << c.text;
  }
}

TEST(FilesystemURL, TextThatIsNoURLSetsNothing) {
  // The raw space makes the parse fail, so the default object comes back.
  const auto url = TWKFilesystemURL::fileSystemURLWithString("twkfile://localhost/persistent/a b");
  EXPECT_FALSE(url.url());
  EXPECT_FALSE(url.fileSystemName());
  EXPECT_FALSE(url.fullPath());
}

TEST(FilesystemURL, AbsoluteURLJoinsWithoutEscaping) {
  const auto url = TWKFilesystemURL::fileSystemURLWithString("twkfile://localhost/persistent/a%20b");
  // The decoded space stays raw, so this text would not parse again, as the test above shows.
  EXPECT_EQ(url.absoluteURL(), "twkfile://localhost/persistent/a b");
}

TEST(FilesystemURL, BuiltURLsEscapeAndParseBackToTheSameFullPath) {
  const std::string fullPaths[] = {"/a b/c.txt", "/naïve/ü.txt", "/100%/#1.txt", "/a+b=c&d;e", "/", "x/y",
                                   // Escaped characters after a "?" decode like those before it.
                                   "/a?b c", "/a?b%20c", "/a?%?#?é", "/a/b?c d", "/x?y/z"};
  for (const auto& fullPath : fullPaths) {
    const auto url = twk::filesystemURLForFullPath("persistent", fullPath);
    ASSERT_TRUE(url.url()) << fullPath;
    EXPECT_EQ(url.fileSystemName(), std::optional<std::string>("persistent"));
    const std::string expected = fullPath == "/" ? "" : fullPath.front() == '/' ? fullPath : "/" + fullPath;
    EXPECT_EQ(url.fullPath(), expected) << url.url()->absoluteString();
  }
  EXPECT_EQ(twk::filesystemURLForFullPath("persistent", "/a b?q=1").url()->absoluteString(),
            "twkfile://localhost/persistent/a%20b?q=1");
}

TEST(FilesystemURL, LegacyEscapeKeepsSeparatorsAndUnreservedCharacters) {
  EXPECT_EQ(twk::legacyURLEscape("/dir/a-b_c.d~e?x=1&y=2"), "/dir/a-b_c.d~e?x=1&y=2");
  EXPECT_EQ(twk::legacyURLEscape("a b%c#d\"é"), "a%20b%25c%23d%22%C3%A9");
}

TEST(PathComponents, FollowTheFullPathConventions) {
  EXPECT_EQ(twk::lastPathComponent("/a/b.txt"), "b.txt");
  EXPECT_EQ(twk::lastPathComponent("/a/b/"), "b");
  EXPECT_EQ(twk::lastPathComponent("/"), "/");
  EXPECT_EQ(twk::lastPathComponent(""), "");
  EXPECT_EQ(twk::deletingLastPathComponent("/a/b"), "/a");
  EXPECT_EQ(twk::deletingLastPathComponent("/a"), "/");
  EXPECT_EQ(twk::deletingLastPathComponent("a"), "");
  EXPECT_EQ(twk::appendingPathComponent("/dir", "x"), "/dir/x");
  EXPECT_EQ(twk::appendingPathComponent("/dir/", "/x"), "/dir/x");
  EXPECT_EQ(twk::appendingPathComponent("", "x"), "x");
  EXPECT_EQ(twk::pathExtension("/a/b.tar.gz"), "gz");
  EXPECT_EQ(twk::pathExtension("/a/.hidden"), "");
}

TEST(PathComponents, APathIsInsideARootWhoseComponentsBeginIt) {
  const struct {
    const char* path;
    const char* root;
    bool inside;
  } cases[] = {
      {"/r/a/b", "/r/a", true},
      {"/r/a", "/r/a", true},
      {"/r/ab", "/r/a", false},
      {"/r", "/r/a", false},
      {"/anything", "/", true},
      {"/", "/", true},
      {"relative", "/", false},
      {"", "/", false},
      {"/anything", "", true},
      {"", "", true},
      {"relative", "", false},
      // Separators at the end or repeated name no component of their own.
      {"/data/x", "/data/", true},
      {"/data", "/data/", true},
      {"/datax", "/data/", false},
      {"/anything", "//", true},
      {"relative", "//", false},
      {"//data//x/", "/data", true},
      {"/data/x", "/data//x", true},
      {"a/b", "a/", true},
      {"/a/b", "a", false},
      {"a/b", "/a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(twk::pathIsInside(c.path, c.root), c.inside) << c.path << " in " << c.root;
}

}  // namespace
