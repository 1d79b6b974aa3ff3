#include "platform/gtk/program_layout.hpp"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ProgramLayout, AProgramOfTheBuildTreeUsesItsExtensionAndAnyOtherTheOneInstalledWithIt) {
  struct Case {
    std::string program;
    std::string expected;
  };
  const std::string installed = "../lib/tanwick/web-extensions";
  const Case cases[] = {
      {"/work/build/app/tanwick", "/work/build/web-extensions"},
      {"/work/build/tests/e2e/program/tanwick-e2e-echo", "/work/build/web-extensions"},
      {"/usr/bin/tanwick", "/usr/lib/tanwick/web-extensions"},
      {"/usr/local/bin/tanwick", "/usr/local/lib/tanwick/web-extensions"},
      // Unpacked from a portable archive, wherever that is.
      {"/tmp/notes portable/bin/tanwick", "/tmp/notes portable/lib/tanwick/web-extensions"},
      // Beside the build tree, or in a folder whose name only starts like it: not in it.
      {"/work/build-release/bin/tanwick", "/work/build-release/lib/tanwick/web-extensions"},
      {"/work/bin/tanwick", "/work/lib/tanwick/web-extensions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(twk::webExtensionsDirectoryFor(c.program, "/work/build", installed), c.expected);
    EXPECT_EQ(twk::webExtensionsDirectoryFor(c.program, "/work/build/", installed), c.expected);
  }
}

TEST(ProgramLayout, TheRunningTestProgramIsOfTheBuildTree) {
  EXPECT_EQ(twk::webExtensionsDirectory(),
            (std::filesystem::weakly_canonical(TANWICK_BUILD_TREE) / "web-extensions").string());
  EXPECT_EQ(twk::pluginModulesDirectory(),
            (std::filesystem::weakly_canonical(TANWICK_BUILD_TREE) / "plugins").string());
}
