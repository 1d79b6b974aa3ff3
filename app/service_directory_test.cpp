#include "app/service_directory.hpp"

#include "app/class_table.hpp"
#include "app/main_view_controller.hpp"
#include "host/command_queue.hpp"
#include "host/view_controller_testing.hpp"
#include "plugins/device/native_storage.hpp"
#include "plugins/file/file_plugin.hpp"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TWKViewController> startProgramHost() {
  registerTanwickClasses();
  auto host = TWKViewController::create<MainViewController>();
  host->view();
  return host;
}

}  // namespace

// What the page is told decides which of its calls it refuses at once: a service config.xml
// does not map, one whose class the program lacks, an action the class does not have.
TEST(ServiceDirectory, ListsEveryMappedServiceWithItsClassActionsAndItselfWithoutConfiguration) {
  TWKTestApplication app("", configWith(R"(
      <feature name="File"><param name="ios-package" value="TWKFile"/></feature>
      <feature name="Storage"><param name="ios-package" value="NativeStorage"/><param name="onload" value="true"/></feature>
      <feature name="Gone"><param name="ios-package" value="TWKNoSuchPlugin"/></feature>)"));
  auto host = startProgramHost();

  const Json services = TWKServiceDirectory::describe(*host);

  EXPECT_EQ(services.size(), 4u);
  EXPECT_EQ(services["file"], (Json{{"className", "TWKFile"}, {"actions", TWKFile().actions().names()}}));
  EXPECT_EQ(services["storage"],
            (Json{{"className", "NativeStorage"}, {"actions", NativeStorage().actions().names()}}));
  EXPECT_EQ(services["gone"], (Json{{"className", "TWKNoSuchPlugin"}, {"actions", nullptr}}));
  EXPECT_EQ(services["tanwickservices"], (Json{{"className", "TWKServiceDirectory"}, {"actions", {"services"}}}));
  // Reading a table creates nothing in the registry: the File plug-in is still to come.
  EXPECT_EQ(host->pluginObjects().count("TWKFile"), 0u);
  EXPECT_EQ(host->pluginObjects().count("NativeStorage"), 1u);
  ASSERT_TRUE(services["file"]["actions"].is_array());
  EXPECT_TRUE(std::is_sorted(services["file"]["actions"].begin(), services["file"]["actions"].end()));
}

TEST(ServiceDirectory, AnswersThePageOnceWithTheList) {
  TWKTestApplication app("",
                         configWith(R"(<feature name="File"><param name="ios-package" value="TWKFile"/></feature>)"));
  auto host = startProgramHost();
  auto engine = TWKTestApplication::engineOf(*host);
  ASSERT_NE(engine, nullptr);
  engine->clearRecords();

  host->commandQueue()->execute(TWKInvokedUrlCommand::commandFromJson(
      Json::array({"TanwickServices1", "TanwickServices", "services", Json::array()})));
  app.loop->runUntilIdle();

  const auto callbacks = engine->callbacks();
  ASSERT_EQ(callbacks.size(), 1u);
  EXPECT_EQ(callbacks[0].callbackId, "TanwickServices1");
  EXPECT_EQ(callbacks[0].status, TWKCommandStatusOK);
  EXPECT_FALSE(callbacks[0].keepCallback);
  EXPECT_EQ(callbacks[0].message, (Json{{"services", TWKServiceDirectory::describe(*host)}}));
}

TEST(ServiceDirectory, ConfigXmlMayMapTheNameToAClassOfItsOwn) {
  TWKTestApplication app(
      "", configWith(R"(<feature name="TanwickServices"><param name="ios-package" value="MyDirectory"/></feature>)"));
  auto host = startProgramHost();
  EXPECT_EQ(host->pluginsMap().at("tanwickservices"), "MyDirectory");
}
