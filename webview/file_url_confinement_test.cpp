#include "webview/file_url_confinement.hpp"

#include "platform/foundation/bundle_testing.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(FileURLConfinement, OnlyWhatResolvesInsideTheFolderIsInside) {
  twk::TemporaryDirectory root;
  const std::string www = root.path() + "/bundle/www";
  root.write("bundle/www/index.html", "<p>in");
  root.write("bundle/www/sub/page.html", "<p>in");
  root.write("bundle/outside.html", "<p>out");
  root.write("bundle/www2/index.html", "<p>beside");
  fs::create_symlink("../outside.html", www + "/out-link.html");
  fs::create_symlink("/", www + "/root-link");
  fs::create_symlink("index.html", www + "/in-link.html");
  fs::create_symlink(www + "/sub", root.path() + "/bundle/sub-link");

  struct Case {
    std::string url;
    bool inside;
  };
  const Case cases[] = {
      {"file://" + www + "/index.html", true},
      {"file://" + www + "/sub/page.html", true},
      {"file://" + www + "/", true},
      {"file://" + www + "/missing.html", true},
      {"file://" + www + "/in-link.html", true},
      {"file://localhost" + www + "/index.html", true},
      {"file://" + www + "/index.html?x=1#top", true},
      // Climbing out, written plainly or percent-encoded.
      {"file://" + www + "/../outside.html", false},
      {"file://" + www + "/sub/../../outside.html", false},
      {"file://" + www + "/missing/../../outside.html", false},
      {"file://" + www + "/%2e%2e/outside.html", false},
      {"file://" + www + "/%2E%2E/%2E%2E/%2E%2E/etc/passwd", false},
      {"file://" + www + "/sub%2f..%2f..%2foutside.html", false},
      // Elsewhere on the machine.
      {"file:///etc/passwd", false},
      {"file://" + root.path() + "/bundle/outside.html", false},
      {"file://" + root.path() + "/bundle/www2/index.html", false},
      // Links inside that lead out, and a link outside that leads in.
      {"file://" + www + "/out-link.html", false},
      {"file://" + www + "/root-link/etc/passwd", false},
      {"file://" + root.path() + "/bundle/sub-link/page.html", true},
      // Not a file of this machine, or no path a file can have.
      {"file://elsewhere.example" + www + "/index.html", false},
      {"file://" + www + "/index.html%00.png", false},
      {"https://example.com" + www + "/index.html", false},
  };
  for (const auto& c : cases) {
    const auto url = twk::Url::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(twk::fileURLIsInside(*url, www), c.inside) << c.url;
  }
  EXPECT_FALSE(
      twk::fileURLIsInside(*twk::Url::parse("file://" + www + "/index.html"), root.path() + "/no-such-folder"));
}

}  // namespace
