#include "plugins/device/device.hpp"

#include "host/testing/test_host.hpp"
#include "host/view_controller_testing.hpp"
#include "platform/foundation/user_defaults.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace {

class DeviceTest : public testing::Test {
 protected:
  DeviceTest() {
    // Both settings come before the first use of the standard defaults, so the store is opened in
    // the test's own directory.
    twk::UserDefaults::setDataRoot(app.dir.pathOf("defaults"));
    twk::UserDefaults::setApplicationIdentifier("org.example.test");
    app.backend->device.modelVersion = "ThinkPad X1 Carbon Gen 9";
    app.backend->device.operatingSystemVersion = "12";
    app.backend->device.identifierForVendor = "78C42F81-D213-8403-A141-0585661415D8";
  }
  // The standard defaults are shared by the whole process; dropping them keeps one test's store
  // out of the next.
  ~DeviceTest() override { twk::UserDefaults::resetStandardUserDefaults(); }

  // The answer to one getDeviceInfo of a fresh host (as after a restart of the program).
  TWKPageCallback deviceInfo() {
    TWKTestHost host;
    host.addPlugin<TWKDevice>("Device");
    EXPECT_TRUE(host.send(Json::array({"Device1", "Device", "getDeviceInfo", Json::array()})));
    app.loop->runUntilIdle();
    const auto callbacks = host.callbacks();
    EXPECT_EQ(callbacks.size(), 1u);
    return callbacks.empty() ? TWKPageCallback{} : callbacks.front();
  }

  TWKTestApplication app;
};

}  // namespace

TEST_F(DeviceTest, AnswersTheSevenKeysWithTheFixedValuesAndTheMachinesFacts) {
  const auto answer = deviceInfo();
  EXPECT_EQ(answer, (TWKPageCallback{"Device1", 1,
                                     Json{{"manufacturer", "Apple"},
                                          {"model", "ThinkPad X1 Carbon Gen 9"},
                                          {"platform", "iOS"},
                                          {"version", "12"},
                                          {"uuid", "78C42F81-D213-8403-A141-0585661415D8"},
                                          {"tanwick", "6.1.1"},
                                          {"isVirtual", false}},
                                     false}));
  // The answer alone would not show that the identifier was also saved.
  EXPECT_EQ(twk::UserDefaults::standardUserDefaults()->stringForKey("TWKUUID"), "78C42F81-D213-8403-A141-0585661415D8");
}

TEST_F(DeviceTest, TheKeysReachThePageInTheOrderOfTheDeviceTable) {
  TWKTestHost host;
  host.addPlugin<TWKDevice>("Device");
  ASSERT_TRUE(host.send(Json::array({"Device1", "Device", "getDeviceInfo", Json::array()})));
  app.loop->runUntilIdle();
  ASSERT_EQ(host.engine()->calls().size(), 1u);
  const auto text = twk::writtenJsonText(host.engine()->calls().front().arguments["message"]);
  ASSERT_TRUE(text) << host.engine()->calls().front().arguments.dump();
  EXPECT_EQ(*text, R"({"manufacturer":"Apple","model":"ThinkPad X1 Carbon Gen 9","platform":"iOS","version":"12",)"
                   R"("uuid":"78C42F81-D213-8403-A141-0585661415D8","tanwick":"6.1.1","isVirtual":false})");
}

TEST_F(DeviceTest, TheInstallationIdentifierOutlivesAChangeOfTheVendorIdentifierAndRestarts) {
  const auto first = deviceInfo().message["uuid"];
  // A different vendor identifier makes the test fail if the plug-in derives the value again
  // instead of reading the stored one.
  app.backend->device.identifierForVendor = "00000000-0000-8000-8000-000000000000";
  twk::UserDefaults::resetStandardUserDefaults();  // the store is read from disk again
  EXPECT_EQ(deviceInfo().message["uuid"], first);
}

TEST_F(DeviceTest, WithoutAVendorIdentifierARandomOneIsMadeOnceAndKept) {
  app.backend->device.identifierForVendor = std::nullopt;
  const auto made = deviceInfo().message["uuid"].get<std::string>();
  // The form of a version 4 UUID in capitals: the third group starts with 4, the fourth with 8, 9,
  // A or B.
  EXPECT_TRUE(std::regex_match(made, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << made;
  twk::UserDefaults::resetStandardUserDefaults();
  EXPECT_EQ(deviceInfo().message["uuid"], made);
}

TEST_F(DeviceTest, ErasingTheApplicationsStoreForgetsTheIdentifier) {
  // With a vendor identifier the same value would be made again after erasing; only random ones
  // can show that the old one is gone.
  app.backend->device.identifierForVendor = std::nullopt;
  const auto first = deviceInfo().message["uuid"];
  auto store = twk::UserDefaults::standardUserDefaults();
  ASSERT_TRUE(store->removePersistentDomainForName(store->domainName()));
  EXPECT_NE(deviceInfo().message["uuid"], first);
}
