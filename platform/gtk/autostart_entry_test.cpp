#include "platform/gtk/autostart_entry.hpp"

#include "platform/foundation/scoped_environment_testing.hpp"

#include <gtest/gtest.h>

TEST(AutostartEntry, RunsTheCommandAsWrittenWithItsWordsQuotedAndEscaped) {
  EXPECT_EQ(twk::autostartEntryText("Tea\nTime", {"/usr/bin/tanwick", "deliver", "/apps/tea time", "100%", "a\\b"}),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Tea\\nTime\n"
            "Exec=/usr/bin/tanwick deliver \"/apps/tea time\" 100%% \"a\\\\\\\\b\"\n"
            "NoDisplay=true\n"
            "Terminal=false\n");
}

TEST(AutostartEntry, LivesInTheUsersConfigurationFolder) {
  {
    twk::testing::ScopedEnvironment config("XDG_CONFIG_HOME", "/home/me/conf");
    EXPECT_EQ(twk::autostartFolder(), "/home/me/conf/autostart");
  }
  twk::testing::ScopedEnvironment config("XDG_CONFIG_HOME", "");
  twk::testing::ScopedEnvironment home("HOME", "/home/me");
  EXPECT_EQ(twk::autostartFolder(), "/home/me/.config/autostart");
}
