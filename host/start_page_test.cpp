#include "host/start_page.hpp"

#include "platform/foundation/bundle_testing.hpp"

#include <gtest/gtest.h>

namespace {

struct StartPageTest : testing::Test {
  twk::TemporaryDirectory dir;
  std::string www = dir.pathOf("App/www");
  // Finds files of the web folder, as the command delegate does.
  TWKResourceLookup lookup = [this](const std::string& path) -> std::optional<std::string> {
    const std::string full = www + "/" + path;
    if (!std::filesystem::exists(full)) return std::nullopt;
    return full;
  };
  StartPageTest() {
    dir.write("App/Info.plist", twk::infoPlistWith(""));
    dir.write("App/www/index.html", "");
    dir.write("App/www/my page.html", "");
    dir.write("App/www/error.html", "");
    dir.write("App/www/guide/index.html", "");
    dir.write("App/www/empty/notes.txt", "");
    dir.write("App/Pages.bundle/start.html", "");
  }
};

std::string text(const std::optional<twk::Url>& url) { return url ? url->absoluteString() : "(absent)"; }

}  // namespace

TEST_F(StartPageTest, ResolvesTheStartPage) {
  const struct {
    const char* startPage;
    const char* folder;
    std::string expected;
  } cases[] = {
      {"index.html", "www", "file://" + www + "/index.html"},
      {"index.html?x=1#top", "www", "file://" + www + "/index.html?x=1#top"},
      {"index.html#top", "www", "file://" + www + "/index.html#top"},
      {"my%20page.html?q", "www", "file://" + www + "/my%20page.html?q"},
      {"missing.html", "www", "(absent)"},
      // A folder is its index.html's, and loads as itself.
      {"/", "www", "file://" + www + "/"},
      {"./", "www", "file://" + www + "/"},
      {".", "www", "file://" + www + "/"},
      {"./?x=1#top", "www", "file://" + www + "/?x=1#top"},
      {"guide/", "www", "file://" + www + "/guide/"},
      {"/guide/#intro", "www", "file://" + www + "/guide/#intro"},
      {"empty/", "www", "(absent)"},
      {"missing/", "www", "(absent)"},
      {"https://example.org/app?x=1", "www", "https://example.org/app?x=1"},
      {"https://example.org/app", "nowhere", "https://example.org/app"},
      {"index.html", "http://localhost:8080/www", "http://localhost:8080/www/index.html"},
      {"start.html", "Pages.bundle", "file://" + dir.pathOf("App/Pages.bundle/start.html")},
      {"missing.html", "Pages.bundle", "(absent)"},
  };
  auto previous = twk::Bundle::mainBundle();
  twk::Bundle::setMainBundle(twk::Bundle::bundleWithPath(dir.pathOf("App")));
  for (const auto& c : cases)
    EXPECT_EQ(text(resolveStartPageURL(c.startPage, c.folder, lookup)), c.expected)
        << c.startPage << " in " << c.folder;
  twk::Bundle::setMainBundle(previous);
}

TEST_F(StartPageTest, ResolvesTheErrorPage) {
  // The keys are lower-cased because the resolver looks up "ErrorUrl" in that form.
  const struct {
    Json settings;
    std::string expected;
  } cases[] = {
      {Json::object(), "(absent)"},
      {Json{{"errorurl", "error.html"}}, "file://" + www + "/error.html"},
      {Json{{"errorurl", "missing.html"}}, "(absent)"},
      {Json{{"errorurl", "https://example.org/oops"}}, "https://example.org/oops"},
      {Json{{"errorurl", 7}}, "(absent)"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(resolveErrorURL(c.settings, lookup)), c.expected) << c.settings.dump();
}
