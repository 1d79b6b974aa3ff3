#include "platform/foundation/url.hpp"

#include <gtest/gtest.h>

using twk::Url;

TEST(Url, SplitsIntoParts) {
  auto url = Url::parse("https://user@Example.com:8080/a%20b/c.html?x=1&y=2#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(*url->user(), "user");
  EXPECT_EQ(*url->host(), "Example.com");
  EXPECT_EQ(*url->port(), 8080);
  EXPECT_EQ(url->path(), "/a b/c.html");
  EXPECT_EQ(url->percentEncodedPath(), "/a%20b/c.html");
  EXPECT_EQ(*url->query(), "x=1&y=2");
  EXPECT_EQ(*url->fragment(), "frag");
  EXPECT_EQ(url->lastPathComponent(), "c.html");
  EXPECT_EQ(url->pathExtension(), "html");
  EXPECT_EQ(url->absoluteString(), "https://user@Example.com:8080/a%20b/c.html?x=1&y=2#frag");
  EXPECT_EQ(url->withoutQueryAndFragment().absoluteString(), "https://user@Example.com:8080/a%20b/c.html");
}

TEST(Url, OpaqueAndHostlessForms) {
  auto mail = Url::parse("mailto:someone@example.com");
  ASSERT_TRUE(mail);
  EXPECT_FALSE(mail->host());
  EXPECT_EQ(mail->resourceSpecifier(), "someone@example.com");
  auto file = Url::parse("file:///tmp/x/");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->isFileURL());
  EXPECT_EQ(*file->host(), "");
  EXPECT_EQ(file->path(), "/tmp/x");
  for (const char* bad : {"", "no scheme", "1http://x", "http://h:99999/", "http://h:x/", "a b:c", ":x"}) {
    EXPECT_FALSE(Url::parse(bad)) << bad;
  }
}

TEST(Url, FileUrlsEscapeTheirPath) {
  EXPECT_EQ(Url::fileURLWithPath("/tmp/a b/é.txt").absoluteString(), "file:///tmp/a%20b/%C3%A9.txt");
  EXPECT_EQ(Url::fileURLWithPath("/tmp/dir", true).absoluteString(), "file:///tmp/dir/");
  EXPECT_EQ(Url::fileURLWithPath("/tmp/a b/é.txt").path(), "/tmp/a b/é.txt");
}

TEST(Url, ResolvesReferences) {
  // RFC 3986 section 5.4 examples.
  auto base = *Url::parse("http://a/b/c/d;p?q");
  const std::pair<const char*, const char*> cases[] = {
      {"g", "http://a/b/c/g"},       {"./g", "http://a/b/c/g"},     {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},          {"//g", "http://g"},           {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},   {"#s", "http://a/b/c/d;p?q#s"}, {"../g", "http://a/b/g"},
      {"../..", "http://a/"},        {"../../../g", "http://a/g"},  {"g;x=1/../y", "http://a/b/c/y"},
      {"https://other/x", "https://other/x"},
  };
  for (const auto& [ref, expected] : cases) {
    auto resolved = base.resolve(ref);
    ASSERT_TRUE(resolved) << ref;
    EXPECT_EQ(resolved->absoluteString(), expected) << ref;
  }
}

TEST(Url, PercentCoding) {
  EXPECT_EQ(twk::percentDecode("a%2Fb%zz%4"), "a/b%zz%4");
  EXPECT_EQ(twk::percentEncode("a b/c?"), "a%20b/c%3F");
}

TEST(URLRequest, HeaderFieldsIgnoreCaseOfTheirNames) {
  twk::URLRequest request{*twk::Url::parse("app://localhost/a.mp3")};
  request.allHTTPHeaderFields = {{"Range", "bytes=0-1"}};
  EXPECT_EQ(request.valueForHTTPHeaderField("range"), "bytes=0-1");
  EXPECT_EQ(request.valueForHTTPHeaderField("RANGE"), "bytes=0-1");
  EXPECT_FALSE(request.valueForHTTPHeaderField("Rang").has_value());
}
