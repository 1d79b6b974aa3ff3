#include "platform/gtk/desktop_application_id.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class DesktopApplicationId : public testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because setenv may invalidate the pointer from getenv. An unset
    // variable leaves saved_ empty, and TearDown then unsets it again.
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    setenv("XDG_DATA_HOME", "/home/ada/.local/share", 1);
  }
  void TearDown() override {
    if (saved_)
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

 private:
  std::optional<std::string> saved_;
};

}  // namespace

TEST_F(DesktopApplicationId, IsTheBundleIdentifierMadeValidForTheBus) {
  struct Case {
    std::string identifier;
    std::string expected;
  };
  // In order: nothing to change, a leading digit, forbidden characters, empty elements, and a
  // single element that needs a prefix.
  const Case cases[] = {
      {"org.tanwick.e2e", "org.tanwick.e2e"},
      {"com.example.3d-viewer", "com.example._3d-viewer"},
      {"com.exa mple.viewer+", "com.exa_mple.viewer_"},
      {"..com..example.", "com.example"},
      {"viewer", "org.tanwick.viewer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    const std::string home = "/home/ada/.local/share/tanwick/" + c.identifier;
    const std::string id = twk::desktopApplicationId(c.identifier, home);
    EXPECT_EQ(id, c.expected);
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
  }
}

TEST_F(DesktopApplicationId, CopiesWithTheirOwnDataHaveTheirOwnNameAndStartsOnTheSameDataShareOne) {
  const std::optional<std::string> identifier = "org.example.notes";
  // The trailing slash must not make the default folder look like another one.
  const std::string defaultName =
      twk::desktopApplicationId(identifier, "/home/ada/.local/share/tanwick/org.example.notes/");
  const std::string first = twk::desktopApplicationId(identifier, "/data/first");
  const std::string second = twk::desktopApplicationId(identifier, "/data/second");

  EXPECT_EQ(defaultName, "org.example.notes");
  // rfind from position 0 matches only a prefix. The mark's leading "c" keeps its element from
  // starting with a digit.
  EXPECT_EQ(first.rfind("org.example.notes.c", 0), 0u) << first;
  EXPECT_NE(first, second);
  EXPECT_EQ(twk::desktopApplicationId(identifier, "/data/./first/"), first);
  // Without an identifier the data folder alone tells the copies apart.
  EXPECT_NE(twk::desktopApplicationId(std::nullopt, "/data/first"),
            twk::desktopApplicationId(std::nullopt, "/data/second"));
  for (const auto& id : {first, second, twk::desktopApplicationId(std::nullopt, "/data/first")})
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
}

TEST_F(DesktopApplicationId, AVeryLongIdentifierStillGivesAValidNameThatKeepsCopiesApart) {
  // 12 + 300 = 312 characters, over the limit of 255. The mark with its dot takes 18, so the
  // identifier is cut to 237 and the mark stays whole.
  const std::string identifier = "org.example." + std::string(300, 'x');
  const std::string first = twk::desktopApplicationId(identifier, "/data/first");
  const std::string second = twk::desktopApplicationId(identifier, "/data/second");
  EXPECT_TRUE(g_application_id_is_valid(first.c_str())) << first;
  EXPECT_TRUE(g_application_id_is_valid(
      twk::desktopApplicationId(identifier, "/home/ada/.local/share/tanwick/" + identifier).c_str()));
  EXPECT_NE(first, second);
}

TEST_F(DesktopApplicationId, TheWindowClassIsTheIdentifiersNameWhateverTheDataFolder) {
  struct Case {
    std::optional<std::string> identifier;
    std::string folder;
    std::string expected;
  };
  const Case cases[] = {
      {"org.example.notes", "notes", "org.example.notes"},
      {"com.example.3d-viewer", "viewer", "com.example._3d-viewer"},
      {"org.example.\"$(rm -rf ~)\"\n%u", "x", "org.example.___rm_-rf______u"},
      {std::nullopt, "Plain App", "org.tanwick.Plain_App"},
      {"", "notes", "org.tanwick.application"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string windowClass = twk::desktopWindowClass(c.identifier, c.folder);
    EXPECT_EQ(windowClass, c.expected);
    EXPECT_TRUE(g_application_id_is_valid(windowClass.c_str())) << windowClass;
    // The application id of the copy on the default data is the same name.
    if (c.identifier && !c.identifier->empty()) {
      EXPECT_EQ(windowClass,
                twk::desktopApplicationId(c.identifier, "/home/ada/.local/share/tanwick/" + *c.identifier));
    }
  }
}
