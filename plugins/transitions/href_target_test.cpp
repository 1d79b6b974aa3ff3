#include "plugins/transitions/href_target.hpp"

#include <gtest/gtest.h>

namespace {

struct HrefCase {
  const char* name;
  std::optional<std::string> href;
  std::optional<std::string> current;
  // Absent: the web view stays; "refused": the href is refused.
  std::optional<std::string> expected;
};

// With the first two alternatives returned early, `std::get` can only meet a URL and does not
// throw.
std::optional<std::string> describe(const transitions::HrefTarget& target) {
  if (std::holds_alternative<transitions::Stay>(target)) return std::nullopt;
  if (std::holds_alternative<transitions::Refused>(target)) return "refused";
  return std::get<twk::Url>(target).absoluteString();
}

}  // namespace

TEST(HrefTarget, GoesToAHashASiblingPageOrNowhere) {
  const HrefCase cases[] = {
      {"no href stays", std::nullopt, "app://localhost/index.html", std::nullopt},
      {"a hash replaces the hash", "#section2", "app://localhost/index.html#top",
       "app://localhost/index.html#section2"},
      {"a hash is added", "#b", "app://localhost/a/index.html?q=1", "app://localhost/a/index.html?q=1#b"},
      {"file pages are siblings, the rest is kept", "other.html?x=1", "file:///srv/app/www/index.html",
       "file:///srv/app/www/other.html?x=1"},
      {"scheme pages replace the path", "other.html#part", "app://localhost/pages/index.html",
       "app://localhost/other.html#part"},
      {"a sibling in a subfolder names its folder", "sub/b.html", "app://localhost/sub/a.html",
       "app://localhost/sub/b.html"},
      {"the query of the current page stays", "two.html", "app://localhost/one.html?lang=en",
       "app://localhost/two.html?lang=en"},
      {"the hash of the current page goes", "two.html?x=1", "app://localhost/one.html#top",
       "app://localhost/two.html?x=1"},
      {"a file page's hash goes too", "two.html", "file:///srv/www/one.html#a/b", "file:///srv/www/two.html"},
      {"a page at the root", "other.html", "app://localhost/", "app://localhost/other.html"},
      {"a text of neither form", "other", "app://localhost/index.html", "refused"},
      {"an empty text", "", "app://localhost/index.html", "refused"},
      {"no page to go on from", "#x", std::nullopt, "refused"},
  };
  for (const auto& c : cases) {
    std::optional<twk::Url> current;
    if (c.current) current = twk::Url::parse(*c.current);
    EXPECT_EQ(describe(transitions::hrefTarget(c.href, current)), c.expected) << c.name;
  }
}
