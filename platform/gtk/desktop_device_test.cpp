#include "platform/gtk/desktop_device.hpp"

#include <gtest/gtest.h>

TEST(DesktopDevice, ReadsOsReleaseFieldsAsTheShellWould) {
  const auto fields = twk::parseOsRelease(
      "# a comment\n"
      "NAME=\"Debian GNU/Linux\"\n"
      "VERSION_ID='12'\n"
      "ID=debian\n"
      "PRETTY_NAME=\"say \\\"hi\\\"\"\n"
      "\n"
      "not a field\n"
      "=no key\n"
      "  HOME_URL=\"https://www.debian.org/\"  \n");
  EXPECT_EQ(fields, (std::map<std::string, std::string>{{"NAME", "Debian GNU/Linux"},
                                                        {"VERSION_ID", "12"},
                                                        {"ID", "debian"},
                                                        {"PRETTY_NAME", "say \"hi\""},
                                                        {"HOME_URL", "https://www.debian.org/"}}));
}

TEST(DesktopDevice, TheSystemVersionIsTheReleaseElseTheKernel) {
  struct Case {
    std::map<std::string, std::string> osRelease;
    std::string systemName, systemVersion;
  };
  const Case cases[] = {
      {{{"NAME", "Debian GNU/Linux"}, {"VERSION_ID", "12"}}, "Debian GNU/Linux", "12"},
      // A rolling release has no version.
      {{{"NAME", "Arch Linux"}}, "Arch Linux", "6.8.1-arch1"},
      {{}, "Linux", "6.8.1-arch1"},
  };
  for (const auto& c : cases) {
    const auto device = twk::desktopDeviceFrom(c.osRelease, "workstation", "6.8.1-arch1");
    EXPECT_EQ(device.systemName, c.systemName);
    EXPECT_EQ(device.systemVersion, c.systemVersion);
    EXPECT_EQ(device.name, "workstation");
    EXPECT_EQ(device.model, "Desktop");
  }
}
