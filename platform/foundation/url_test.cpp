/*
 * Checks how URLs are split, resolved, written back and percent-coded, and how request headers are
 * looked up. The central rule is that a URL's text and its parts agree: expectTextAndPartsAgree
 * parses the text again and compares the parts one by one. Resolved URLs and copies without query
 * and fragment go through it, since their text is put together from parts and could otherwise name
 * another host than host() does.
 */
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
  // The empty authority between "//" and "/tmp" gives a host that is present but empty, unlike the
  // absent host of the mailto URL.
  EXPECT_EQ(*file->host(), "");
  EXPECT_EQ(file->path(), "/tmp/x");
  for (const char* bad : {"", "no scheme", "1http://x", "http://h:99999/", "http://h:x/", "a b:c", ":x"}) {
    // Port 99999 is above the largest port, 65535, and "1http" fails because a scheme has to begin
    // with a letter.
    EXPECT_FALSE(Url::parse(bad)) << bad;
  }
}

TEST(Url, FileUrlsEscapeTheirPath) {
  // Escaping works on bytes: "é" is the two bytes C3 A9 in UTF-8, so it becomes two escapes.
  EXPECT_EQ(Url::fileURLWithPath("/tmp/a b/é.txt").absoluteString(), "file:///tmp/a%20b/%C3%A9.txt");
  EXPECT_EQ(Url::fileURLWithPath("/tmp/dir", true).absoluteString(), "file:///tmp/dir/");
  EXPECT_EQ(Url::fileURLWithPath("/tmp/a b/é.txt").path(), "/tmp/a b/é.txt");
}

TEST(Url, ResolvesReferences) {
  // RFC 3986 section 5.4 examples.
  auto base = *Url::parse("http://a/b/c/d;p?q");
  // clang-format off
  const std::pair<const char*, const char*> cases[] = {
      {"g", "http://a/b/c/g"},       {"./g", "http://a/b/c/g"},     {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},          {"//g", "http://g"},           {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},   {"#s", "http://a/b/c/d;p?q#s"}, {"../g", "http://a/b/g"},
      {"../..", "http://a/"},        {"../../../g", "http://a/g"},  {"g;x=1/../y", "http://a/b/c/y"},
      {"https://other/x", "https://other/x"},
  };
  // clang-format on
  for (const auto& [ref, expected] : cases) {
    // Merging drops the last segment of the base path, so "../g" becomes "/b/c/../g" and then
    // "/b/g". "../../../g" climbs past the root and stops there, giving "/g".
    auto resolved = base.resolve(ref);
    ASSERT_TRUE(resolved) << ref;
    EXPECT_EQ(resolved->absoluteString(), expected) << ref;
  }
}

// Reading a URL's text back gives the same parts: what one part of the program checks
// (a host) is what another part loads.
void expectTextAndPartsAgree(const Url& url) {
  auto reread = Url::parse(url.absoluteString());
  // ASSERT returns from this helper only; the calling test goes on with its next step.
  ASSERT_TRUE(reread) << url.absoluteString();
  EXPECT_EQ(reread->scheme(), url.scheme()) << url.absoluteString();
  EXPECT_EQ(reread->user(), url.user()) << url.absoluteString();
  EXPECT_EQ(reread->host(), url.host()) << url.absoluteString();
  EXPECT_EQ(reread->port(), url.port()) << url.absoluteString();
  EXPECT_EQ(reread->percentEncodedPath(), url.percentEncodedPath()) << url.absoluteString();
  EXPECT_EQ(reread->query(), url.query()) << url.absoluteString();
  EXPECT_EQ(reread->fragment(), url.fragment()) << url.absoluteString();
}

TEST(Url, ResolvedTextAndPartsAgree) {
  struct Case {
    const char* base;
    const char* reference;
    const char* text;
    std::optional<std::string> host;
    const char* path;
  };
  const Case cases[] = {
      // A path that begins with "//" and has no authority before it.
      {"file:/x", "/.//evil.example/a", "file:/.//evil.example/a", std::nullopt, "//evil.example/a"},
      {"file:/x", "/a/..//evil.example/a", "file:/.//evil.example/a", std::nullopt, "//evil.example/a"},
      {"h:/a", "./..//c", "h:/.//c", std::nullopt, "//c"},
      {"file:/.//evil.example/a", "b", "file:/.//evil.example/b", std::nullopt, "//evil.example/b"},
      // With an authority the same path is written as it stands.
      {"file:///x", "/.//a", "file:////a", "", "//a"},
      {"http://h/x", "//other:81/p?q#f", "http://other:81/p?q#f", "other", "/p"},
  };
  for (const auto& c : cases) {
    auto resolved = Url::parse(c.base)->resolve(c.reference);
    ASSERT_TRUE(resolved) << c.base << " + " << c.reference;
    EXPECT_EQ(resolved->absoluteString(), c.text) << c.reference;
    EXPECT_EQ(resolved->host(), c.host) << c.reference;
    EXPECT_EQ(resolved->percentEncodedPath(), c.path) << c.reference;
    expectTextAndPartsAgree(*resolved);
    expectTextAndPartsAgree(resolved->withoutQueryAndFragment());
  }
}

TEST(Url, RefusesHostsThatWouldBeWrittenBackAsAnotherHost) {
  // A colon outside brackets is ambiguous: "a:b:80" could end its host after "a" or after "b". The
  // brackets in "[::1]:8080" settle where the port begins.
  for (const char* bad : {"h://::", "h://a:b:80/", "h://u@::/x"}) {
    EXPECT_FALSE(Url::parse(bad)) << bad;
  }
  for (const char* good : {"h://[::1]:8080/x", "h://[::1]", "h://a:/x", "h://u:p@a/x"}) {
    auto url = Url::parse(good);
    ASSERT_TRUE(url) << good;
    expectTextAndPartsAgree(url->withoutQueryAndFragment());
  }
}

TEST(Url, PercentCoding) {
  // "%zz" has no hex digits and "%4" is cut short by the end of the text, so both stay; only "%2F"
  // is decoded.
  EXPECT_EQ(twk::percentDecode("a%2Fb%zz%4"), "a/b%zz%4");
  // The default `keep` spares "/", while "?" is escaped.
  EXPECT_EQ(twk::percentEncode("a b/c?"), "a%20b/c%3F");
}

TEST(URLRequest, HeaderFieldsIgnoreCaseOfTheirNames) {
  twk::URLRequest request{*twk::Url::parse("app://localhost/a.mp3")};
  request.allHTTPHeaderFields = {{"Range", "bytes=0-1"}};
  EXPECT_EQ(request.valueForHTTPHeaderField("range"), "bytes=0-1");
  EXPECT_EQ(request.valueForHTTPHeaderField("RANGE"), "bytes=0-1");
  // The whole name has to match; a prefix of "Range" finds nothing.
  EXPECT_FALSE(request.valueForHTTPHeaderField("Rang").has_value());
}
