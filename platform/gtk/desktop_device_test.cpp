/*
 * Checks os-release parsing and the Device built from the fields, using fixed text and values, so
 * the results do not depend on the machine running the tests.
 */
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
  // Comparing the whole map also proves that the comment, the blank line, "not a field" and "=no
  // key" left no entry. The blanks around HOME_URL must go before its quotes can be recognised.
  EXPECT_EQ(fields, (std::map<std::string, std::string>{{"NAME", "Debian GNU/Linux"},
                                                        {"VERSION_ID", "12"},
                                                        {"ID", "debian"},
                                                        {"PRETTY_NAME", "say \"hi\""},
                                                        {"HOME_URL", "https://www.debian.org/"}}));
}

TEST(DesktopDevice, TheMachinesVersionIsTheReleaseElseTheKernelAndNoVersionGateTrips) {
  struct Case {
    std::map<std::string, std::string> osRelease;
    std::string systemName, operatingSystemVersion;
  };
  // The cases drop one field at a time: without VERSION_ID the kernel release steps in, and
  // without NAME the system is "Linux".
  const Case cases[] = {
      {{{"NAME", "Debian GNU/Linux"}, {"VERSION_ID", "12"}}, "Debian GNU/Linux", "12"},
      {{{"NAME", "Rocky Linux"}, {"VERSION_ID", "9.4"}}, "Rocky Linux", "9.4"},
      // A rolling release has no version.
      {{{"NAME", "Arch Linux"}}, "Arch Linux", "6.8.1-arch1"},
      {{}, "Linux", "6.8.1-arch1"},
  };
  // The host's gates for old phone systems: the start-up warning (8.0), the web view's
  // URL observer (9.0), the pasteboard rewrite (11.0), the content mode (13.0).
  const char* gates[] = {"8.0", "9.0", "11.0", "13.0"};
  for (const auto& c : cases) {
    const auto device = twk::desktopDeviceFrom(c.osRelease, "workstation", "6.8.1-arch1");
    EXPECT_EQ(device.systemName, c.systemName);
    EXPECT_EQ(device.operatingSystemVersion, c.operatingSystemVersion);
    for (const char* gate : gates) {
      // The versions have to be compared as numbers: as plain text "17.0" would sort before "8.0"
      // and fail the first gate.
      EXPECT_GE(twk::compareVersions(device.systemVersion, gate), 0) << c.systemName << " at gate " << gate;
    }
    EXPECT_EQ(device.name, "workstation");
    EXPECT_EQ(device.model, "Desktop");
  }
}
