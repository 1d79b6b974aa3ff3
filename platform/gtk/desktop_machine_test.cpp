/*
 * Runs the machine queries against small file trees instead of the real system. The SystemTree
 * fixture makes a fresh temporary root for each test and deletes it afterwards; within a test the
 * files are added step by step, so each expectation depends on the writes before it. The last test
 * needs no tree, only the environment variable.
 */
#include "platform/gtk/desktop_machine.hpp"

#include "platform/gtk/desktop_device.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Has the 32 hexadecimal digits of a valid id. The UUID expected below follows from this text and
// "org.example.app", so changing either changes it.
constexpr const char* kMachineId = "0123456789abcdef0123456789abcdef";

// A system tree of its own for each test: the files a test writes, and nothing else.
class SystemTree : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tanwick-system-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the path can be stored only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& file, const std::string& text) {
    fs::create_directories((root_ / file).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tested code reads it. Writing a file again replaces its text.
    std::ofstream(root_ / file, std::ios::binary) << text;
  }

  fs::path root_;
};

}  // namespace

TEST_F(SystemTree, TheModelIsTheProductNameElseTheBoardsModelElseUnknown) {
  EXPECT_EQ(twk::machineModel(root_), "Unknown");
  // A board's device tree ends its text with a NUL byte.
  write("proc/device-tree/model", std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31));
  // The length 31 covers thirty characters and the NUL, which a plain string literal would not
  // pass on.
  EXPECT_EQ(twk::machineModel(root_), "Raspberry Pi 4 Model B Rev 1.4");
  write("sys/class/dmi/id/product_name", "ThinkPad X1 Carbon Gen 9\n");
  EXPECT_EQ(twk::machineModel(root_), "ThinkPad X1 Carbon Gen 9");
  // A file holding only a line break trims to nothing and counts as missing, so the board's model
  // is used again.
  write("sys/class/dmi/id/product_name", "\n");
  EXPECT_EQ(twk::machineModel(root_), "Raspberry Pi 4 Model B Rev 1.4");
}

TEST_F(SystemTree, TheVendorIdentifierIsAKeyedHashOfTheMachineIdNeverTheIdItself) {
  EXPECT_EQ(twk::vendorIdentifier(root_, "org.example.app"), std::nullopt);
  write("etc/machine-id", std::string(kMachineId) + "\n");
  const auto identifier = twk::vendorIdentifier(root_, "org.example.app");
  // HMAC-SHA-256 keyed by the machine id, of the vendor; its first 16 bytes as a version 8 UUID.
  EXPECT_EQ(identifier, "78C42F81-D213-8403-A141-0585661415D8");
  // The machine id is unchanged here; the vendor alone makes the difference.
  EXPECT_NE(twk::vendorIdentifier(root_, "org.example.other"), identifier);
}

TEST_F(SystemTree, AMissingOrMalformedMachineIdFallsBackToDBusOnesElseNone) {
  // This text has 13 characters, not 32, so it is refused although the file exists.
  write("etc/machine-id", "uninitialized\n");
  EXPECT_EQ(twk::vendorIdentifier(root_, "org.example.app"), std::nullopt);
  write("var/lib/dbus/machine-id", std::string(kMachineId) + "\n");
  // The same id gives the same UUID whichever of the two files holds it.
  EXPECT_EQ(twk::vendorIdentifier(root_, "org.example.app"), "78C42F81-D213-8403-A141-0585661415D8");
}

TEST_F(SystemTree, TheMachinesVersionComesFromTheTreesOsRelease) {
  // The version is quoted in this file and bare in the next; both forms have to read as the plain
  // number.
  write("etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
  EXPECT_EQ(twk::desktopDevice(root_).operatingSystemVersion, "12");
  fs::remove(root_ / "etc/os-release");
  write("usr/lib/os-release", "NAME=\"Fedora Linux\"\nVERSION_ID=40\n");
  EXPECT_EQ(twk::desktopDevice(root_).systemName, "Fedora Linux");
  EXPECT_EQ(twk::desktopDevice(root_).operatingSystemVersion, "40");
}

TEST(SystemRoot, IsTheRootUnlessTheEnvironmentNamesAnother) {
  unsetenv("TANWICK_SYSTEM_ROOT");
  EXPECT_EQ(twk::systemRoot(), fs::path("/"));
  setenv("TANWICK_SYSTEM_ROOT", "/tmp/machine", 1);
  EXPECT_EQ(twk::systemRoot(), fs::path("/tmp/machine"));
  // The environment belongs to the whole process, so the variable is removed again for the tests
  // that run after this one.
  unsetenv("TANWICK_SYSTEM_ROOT");
}
