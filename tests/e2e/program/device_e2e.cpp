// End-to-end tests of the device services in the tanwick program: the page asks the
// device and application-version services over the real bridge, on a machine tree of the
// test's own (TANWICK_SYSTEM_ROOT) so that the answers are known.
#include "tests/e2e/program/program_e2e_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using e2e::DataFolder;
using e2e::reports;

namespace {

std::vector<std::string> runDevicePage(const DataFolder& data, const fs::path& machine) {
  setenv("TANWICK_SYSTEM_ROOT", machine.c_str(), 1);
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, e2e::toTheEndArguments("device", data));
  const auto status = process.waitForExit(45);
  unsetenv("TANWICK_SYSTEM_ROOT");
  EXPECT_EQ(status, 0) << process.transcript();
  EXPECT_TRUE(process.hasLine("CFBundleShortVersionString was nil, attempting CFBundleVersion"))
      << process.transcript();
  return reports(process);
}

}  // namespace

TEST(ProgramDevice, ThePageLearnsTheMachineAndTheApplicationAndKeepsItsIdentifierAcrossRestarts) {
  DataFolder data;
  DataFolder machine;
  fs::copy(fs::path(TANWICK_E2E_FIXTURES) / "machine", machine.path(), fs::copy_options::recursive);

  // The identifier: HMAC-SHA-256 of the bundle identifier keyed by the fixture's machine id.
  const std::string identifier = "03828C95-4B65-862D-975F-A6A27391D6B2";
  const std::vector<std::string> expected{
      "device keys manufacturer,model,platform,version,uuid,tanwick,isVirtual",
      "device isVirtual false",
      R"(device manufacturer "Apple")",
      R"(device model "Tanwick Test Board 9000")",
      R"(device platform "iOS")",
      R"(device tanwick "6.1.1")",
      R"(device uuid ")" + identifier + R"(")",
      R"(device version "13.2")",
      R"(getAppName "Tanwick E2E Device")",
      R"(getPackageName "org.tanwick.e2e.device")",
      R"(getVersionNumber "7")",
      R"(getVersionCode "7")",
      "DONE",
  };
  EXPECT_EQ(runDevicePage(data, machine / ""), expected);

  // Another machine id later (the machine was re-imaged): the installation keeps its identifier.
  std::ofstream(machine / "etc/machine-id") << "fedcba9876543210fedcba9876543210\n";
  EXPECT_EQ(runDevicePage(data, machine / ""), expected);
}
