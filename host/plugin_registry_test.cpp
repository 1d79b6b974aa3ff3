#include "host/command_delegate_impl.hpp"
#include "host/plugin.hpp"
#include "host/plugin_class_table.hpp"
#include "host/testing/recording_engine.hpp"
#include "host/timer.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

namespace {

// Notes what it could reach when it was initialised.
class ProbePlugin : public TWKPlugin {
 public:
  explicit ProbePlugin(std::string className = "ProbePlugin") : TWKPlugin(std::move(className)) {}

  void pluginInitialize() override {
    ++initializations;
    hadViewController = viewController() != nullptr;
    hadCommandDelegate = commandDelegate() != nullptr;
    engineAtInitialize = webViewEngine();
  }
  void dispose() override {
    ++disposals;
    TWKPlugin::dispose();
  }

  int initializations = 0;
  int disposals = 0;
  bool hadViewController = false;
  bool hadCommandDelegate = false;
  std::shared_ptr<TWKWebViewEngineProtocol> engineAtInitialize;
};

// Takes a little virtual time to start.
class SlowStartPlugin : public TWKPlugin {
 public:
  SlowStartPlugin() : TWKPlugin("SlowStartPlugin") {}
  void pluginInitialize() override { dynamic_cast<twk::HeadlessRunLoop&>(twk::mainRunLoop()).advance(0.005); }
};

class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    TWKPluginClassTable::shared().add<ProbePlugin>("ProbePlugin");
    TWKPluginClassTable::shared().add<SlowStartPlugin>("SlowStartPlugin");
    host->setWebViewEngine(engine);
    host->setPluginsMap({{"probe", "ProbePlugin"}, {"slow", "SlowStartPlugin"}, {"ghost", "GhostPlugin"}});
    TWKTimer::clearAll();
  }
  void TearDown() override {
    for (const char* name : {"ProbePlugin", "SlowStartPlugin", "GhostPlugin", "MyApp.AppOnlyPlugin"}) {
      TWKPluginClassTable::shared().remove(name);
    }
  }

  std::shared_ptr<ProbePlugin> probe(const std::string& name) {
    return std::dynamic_pointer_cast<ProbePlugin>(host->getCommandInstance(name));
  }

  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<TWKRecordingEngine> engine = std::make_shared<TWKRecordingEngine>();
  std::shared_ptr<TWKViewController> host = TWKViewController::create();
};

}  // namespace

TEST_F(RegistryTest, OneInstancePerServiceWhateverTheLetterCase) {
  auto first = probe("Probe");
  ASSERT_TRUE(first);
  EXPECT_EQ(probe("probe"), first);
  EXPECT_EQ(probe("PROBE"), first);
  EXPECT_EQ(probe("pRoBe"), first);
  EXPECT_EQ(first->initializations, 1);
  EXPECT_EQ(host->pluginObjects().at("ProbePlugin"), first);
  // Linked to the host and created with the host's engine before it was initialised.
  EXPECT_TRUE(first->hadViewController);
  EXPECT_TRUE(first->hadCommandDelegate);
  EXPECT_EQ(first->engineAtInitialize, engine);
  EXPECT_EQ(first->viewController(), host);
  EXPECT_EQ(first->commandDelegate(), host->commandDelegate());
}

TEST_F(RegistryTest, UnknownServiceAndMissingClass) {
  twk::LogCapture log;
  EXPECT_FALSE(host->getCommandInstance("Nobody"));
  EXPECT_TRUE(log.lines().empty());

  EXPECT_FALSE(host->getCommandInstance("Ghost"));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"TWKPlugin class GhostPlugin (pluginName: Ghost) does not exist."}));
  EXPECT_TRUE(host->pluginObjects().empty());

  // Nothing is remembered: once the class exists, the next request finds it.
  TWKPluginClassTable::shared().add("GhostPlugin", [] { return std::make_shared<ProbePlugin>("GhostPlugin"); });
  EXPECT_TRUE(host->getCommandInstance("ghost"));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(RegistryTest, ClassKnownOnlyUnderTheExecutableQualifiedName) {
  host->setBundleExecutable("MyApp");
  host->setPluginsMap({{"apponly", "AppOnlyPlugin"}});
  TWKPluginClassTable::shared().add("MyApp.AppOnlyPlugin", [] { return std::make_shared<ProbePlugin>("AppOnlyPlugin"); });
  auto plugin = probe("AppOnly");
  ASSERT_TRUE(plugin);
  EXPECT_EQ(host->pluginObjects().count("AppOnlyPlugin"), 1u);
  EXPECT_EQ(host->pluginObjects().count("MyApp.AppOnlyPlugin"), 0u);
  EXPECT_EQ(plugin->engineAtInitialize, engine);
}

TEST_F(RegistryTest, RegisteringUnderAServiceNameMapsTheLowerCasedName) {
  auto plugin = std::make_shared<ProbePlugin>();
  host->registerPluginWithPluginName(plugin, "MyService");
  EXPECT_EQ(host->pluginsMap().at("myservice"), "ProbePlugin");
  EXPECT_EQ(host->getCommandInstance("myservice"), plugin);
  EXPECT_EQ(plugin->initializations, 1);
  EXPECT_TRUE(plugin->hadViewController);
  EXPECT_TRUE(plugin->hadCommandDelegate);
}

TEST_F(RegistryTest, RegisteringUnderAClassNameReplacesAnEarlierInstance) {
  auto first = probe("probe");
  auto second = std::make_shared<ProbePlugin>();
  host->registerPluginWithClassName(second, "ProbePlugin");
  EXPECT_EQ(probe("probe"), second);
  EXPECT_EQ(second->initializations, 1);
  EXPECT_EQ(first->initializations, 1);
}

TEST_F(RegistryTest, StartupPluginsAreCreatedInOrderAndTimed) {
  host->setStartupPluginNames({"slow", "ghost", "probe"});
  twk::LogCapture log;
  host->createStartupPlugins();
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "[TWKTimer][slow] 5.000000ms",
                             "TWKPlugin class GhostPlugin (pluginName: ghost) does not exist.",
                             "[TWKTimer][ghost] 0.000000ms",
                             "[TWKTimer][probe] 0.000000ms",
                             "[TWKTimer][TotalPluginStartup] 5.000000ms",
                         }));
  EXPECT_EQ(host->pluginObjects().size(), 2u);
  EXPECT_EQ(probe("probe")->initializations, 1);
}

TEST_F(RegistryTest, EmptyStartupListWritesNothing) {
  twk::LogCapture log;
  host->createStartupPlugins();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(host->pluginObjects().empty());
}

TEST_F(RegistryTest, DisposalReachesEveryPluginAndEmptiesTheRegistry) {
  auto plugin = probe("probe");
  auto other = std::make_shared<ProbePlugin>("OtherPlugin");
  host->registerPluginWithPluginName(other, "other");
  host->disposePlugins();
  EXPECT_TRUE(host->pluginObjects().empty());
  for (const auto& p : {plugin, other}) {
    EXPECT_EQ(p->disposals, 1);
    EXPECT_FALSE(p->viewController());
    EXPECT_FALSE(p->commandDelegate());
  }
  // The engine link stays.
  EXPECT_EQ(plugin->webViewEngine(), engine);
}

TEST_F(RegistryTest, TheHostEndingDisposesItsPlugins) {
  auto plugin = probe("probe");
  host.reset();
  EXPECT_EQ(plugin->disposals, 1);
  EXPECT_FALSE(plugin->commandDelegate());
}
