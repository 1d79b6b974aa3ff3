/*
 * Exercises container creation, default home selection and the current container against temporary
 * folders and altered environment variables. Helper objects undo the environment changes and
 * delete the folders when their scopes end.
 */
#include "platform/foundation/container.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using twk::Container;

namespace {

// Sets or, for a null value, unsets a variable until the scope ends, then puts back what was
// there. `saved` stays empty when the variable did not exist, so the destructor unsets it instead
// of leaving it as an empty string.
struct ScopedEnv {
  ScopedEnv(const char* name, const char* value) : name(name) {
    // Copied into a string, because changing the variable may invalidate the pointer from getenv.
    if (const char* old = std::getenv(name)) saved = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (saved)
      setenv(name, saved->c_str(), 1);
    else
      unsetenv(name);
  }
  // Not copied: the name must outlive this object, as the string literals used below do.
  const char* name;
  std::optional<std::string> saved;
};

}  // namespace

TEST(Container, CreatesTheSandboxFoldersOnFirstOpenAndKeepsTheirContent) {
  twk::TemporaryDirectory dir;
  auto container = Container::openAt(dir.pathOf("data/org.example.app"));
  ASSERT_NE(container, nullptr);
  const std::string home = dir.pathOf("data/org.example.app");
  EXPECT_EQ(container->homeDirectory(), home);
  EXPECT_EQ(container->documentsDirectory(), home + "/Documents");
  EXPECT_EQ(container->libraryDirectory(), home + "/Library");
  EXPECT_EQ(container->cachesDirectory(), home + "/Library/Caches");
  EXPECT_EQ(container->temporaryDirectory(), home + "/tmp/");
  for (const std::string& folder :
       {container->documentsDirectory(), container->cachesDirectory(), container->temporaryDirectory()})
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;

  // Opening a second time must accept folders that already exist and leave their files alone.
  dir.write("data/org.example.app/Documents/kept.txt", "x");
  ASSERT_NE(Container::openAt(home), nullptr);
  EXPECT_TRUE(std::filesystem::exists(home + "/Documents/kept.txt"));
}

TEST(Container, ReportsAHomeThatCannotBeCreated) {
  twk::TemporaryDirectory dir;
  // A regular file as parent makes the very first folder, Documents, fail, hence exactly one log
  // line.
  dir.write("blocker", "a file where a folder should go");
  twk::LogCapture capture;
  EXPECT_EQ(Container::openAt(dir.pathOf("blocker/app")), nullptr);
  ASSERT_EQ(capture.lines().size(), 1u);
  // A prefix match, as the line ends in the system's own error text.
  EXPECT_EQ(
      capture.lines()[0].rfind("Cannot create the data container folder " + dir.pathOf("blocker/app/Documents"), 0),
      0u);
}

TEST(Container, DefaultHomeFollowsXdgDataHomeElseTheHomeFolder) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(Container::defaultHomeForBundleIdentifier("org.example.app"), "/srv/data/tanwick/org.example.app");
    // With both slashes replaced, the dots are part of one plain folder name and no longer climb.
    EXPECT_EQ(Container::defaultHomeForBundleIdentifier("../../etc"), "/srv/data/tanwick/.._.._etc");
    EXPECT_EQ(Container::defaultHomeForBundleIdentifier(".."), "/srv/data/tanwick/_..");
  }
  // Unset, empty and relative values must all fall back to HOME. The cast gives the list elements
  // one common type.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    ScopedEnv home("HOME", "/home/ann");
    EXPECT_EQ(Container::defaultHomeForBundleIdentifier("org.example.app"),
              "/home/ann/.local/share/tanwick/org.example.app");
  }
}

TEST(Container, TheCurrentContainerIsWhatTheProgramSets) {
  twk::TemporaryDirectory dir;
  // Put back at the end, since the current container is shared by the tests of this process.
  auto previous = Container::current();
  auto container = Container::openAt(dir.path());
  Container::setCurrent(container);
  EXPECT_EQ(Container::current(), container);
  Container::setCurrent(previous);
}
