/*
 * Tests how a view controller finds, creates, registers, times and disposes its plug-ins, and
 * which application events reach them. The fixture puts test classes into the shared class table
 * and gives each test a new host with a recording engine and a map from service names to class
 * names. The tests then ask for services by name or hand over ready-made instances, and read the
 * result from counters and lists the plug-ins keep. The class table and the notification center
 * are shared beyond one test, so the fixture takes its class names out again afterwards. Time
 * comes from a headless run loop, which makes the logged durations exact.
 */
#include "host/app_event_delegate.hpp"
#include "host/command_delegate_impl.hpp"
#include "host/notifications.hpp"
#include "host/plugin.hpp"
#include "host/plugin_class_table.hpp"
#include "host/testing/recording_engine.hpp"
#include "host/timer.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/ui/application_notifications.hpp"

#include <gtest/gtest.h>

namespace {

// Notes what it could reach when it was initialised.
class ProbePlugin : public TWKPlugin {
 public:
  // The name is a parameter so that this one class can stand in for several plug-in classes, such
  // as GhostPlugin or AppOnlyPlugin.
  explicit ProbePlugin(std::string className = "ProbePlugin") : TWKPlugin(std::move(className)) {}

  // The links are sampled here, not in the tests: once a test gets the plug-in back, it could no
  // longer tell whether they were set before or after initialisation.
  void pluginInitialize() override {
    ++initializations;
    hadViewController = viewController() != nullptr;
    hadCommandDelegate = commandDelegate() != nullptr;
    engineAtInitialize = webViewEngine();
  }
  // Counts the call, then hands it on, since an override that stopped here would skip the base
  // class's own disposal.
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
  // Moves the virtual clock on by 5 ms, which the startup test later reads as "5.000000ms". The
  // reference cast throws std::bad_cast if the main run loop is not the headless one.
  void pluginInitialize() override { dynamic_cast<twk::HeadlessRunLoop&>(twk::mainRunLoop()).advance(0.005); }
};

class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The table is shared by the whole process, so what is added here has to be removed in
    // TearDown or it would leak into later tests.
    TWKPluginClassTable::shared().add<ProbePlugin>("ProbePlugin");
    TWKPluginClassTable::shared().add<SlowStartPlugin>("SlowStartPlugin");
    host->setWebViewEngine(engine);
    // "ghost" names a class that is not in the table, which gives the tests a service that is
    // mapped but cannot be created.
    host->setPluginsMap({{"probe", "ProbePlugin"}, {"slow", "SlowStartPlugin"}, {"ghost", "GhostPlugin"}});
    TWKTimer::clearAll();
  }
  void TearDown() override {
    // Lists the names that single tests add as well, so remove is also called for names that were
    // not added in this run.
    for (const char* name : {"ProbePlugin", "SlowStartPlugin", "GhostPlugin", "MyApp.AppOnlyPlugin"}) {
      TWKPluginClassTable::shared().remove(name);
    }
  }

  // Null means either that the host returned nothing or that the plug-in is of another class; a
  // test that needs the instance asserts on it first.
  std::shared_ptr<ProbePlugin> probe(const std::string& name) {
    return std::dynamic_pointer_cast<ProbePlugin>(host->getCommandInstance(name));
  }

  // Members are built in this order and destroyed in reverse, so the headless loop is installed
  // before the host is created and is released after it.
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<TWKRecordingEngine> engine = std::make_shared<TWKRecordingEngine>();
  std::shared_ptr<TWKViewController> host = TWKViewController::create();
};

}  // namespace

// Four spellings of one service have to give the same object, initialised once. A lookup that kept
// the caller's spelling would miss the "probe" entry or create a second instance.
TEST_F(RegistryTest, OneInstancePerServiceWhateverTheLetterCase) {
  auto first = probe("Probe");
  ASSERT_TRUE(first);
  EXPECT_EQ(probe("probe"), first);
  EXPECT_EQ(probe("PROBE"), first);
  EXPECT_EQ(probe("pRoBe"), first);
  EXPECT_EQ(first->initializations, 1);
  // Instances are filed under the class name, not under the service name that was asked for.
  EXPECT_EQ(host->pluginObjects().at("ProbePlugin"), first);
  // Linked to the host and created with the host's engine before it was initialised.
  EXPECT_TRUE(first->hadViewController);
  EXPECT_TRUE(first->hadCommandDelegate);
  EXPECT_EQ(first->engineAtInitialize, engine);
  EXPECT_EQ(first->viewController(), host);
  EXPECT_EQ(first->commandDelegate(), host->commandDelegate());
}

// Separates two failures: a name missing from the map is refused silently, while a mapped name
// whose class is missing writes a log line.
TEST_F(RegistryTest, UnknownServiceAndMissingClass) {
  twk::LogCapture log;
  EXPECT_FALSE(host->getCommandInstance("Nobody"));
  EXPECT_TRUE(log.lines().empty());

  EXPECT_FALSE(host->getCommandInstance("Ghost"));
  // The message repeats the service name as the caller spelled it, "Ghost", and not the
  // lower-cased map key.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"TWKPlugin class GhostPlugin (pluginName: Ghost) does not exist."}));
  EXPECT_TRUE(host->pluginObjects().empty());

  // Nothing is remembered: once the class exists, the next request finds it.
  TWKPluginClassTable::shared().add("GhostPlugin", [] { return std::make_shared<ProbePlugin>("GhostPlugin"); });
  EXPECT_TRUE(host->getCommandInstance("ghost"));
  // Still the one line from the failed request: the successful one adds nothing.
  EXPECT_EQ(log.lines().size(), 1u);
}

// The map says AppOnlyPlugin but the table knows only MyApp.AppOnlyPlugin, so the lookup succeeds
// only by also trying the executable's name, a dot and the class name.
TEST_F(RegistryTest, ClassKnownOnlyUnderTheExecutableQualifiedName) {
  host->setBundleExecutable("MyApp");
  host->setPluginsMap({{"apponly", "AppOnlyPlugin"}});
  TWKPluginClassTable::shared().add("MyApp.AppOnlyPlugin",
                                    [] { return std::make_shared<ProbePlugin>("AppOnlyPlugin"); });
  auto plugin = probe("AppOnly");
  ASSERT_TRUE(plugin);
  // The qualified name serves to find the class; the instance is filed under the plain one.
  EXPECT_EQ(host->pluginObjects().count("AppOnlyPlugin"), 1u);
  EXPECT_EQ(host->pluginObjects().count("MyApp.AppOnlyPlugin"), 0u);
  EXPECT_EQ(plugin->engineAtInitialize, engine);
}

// An instance made by the caller gets the same treatment as one the host creates: it is linked,
// then initialised once. The map entry pairs the lower-cased service name with the plug-in's class
// name, and a later request returns this very object.
TEST_F(RegistryTest, RegisteringUnderAServiceNameMapsTheLowerCasedName) {
  auto plugin = std::make_shared<ProbePlugin>();
  host->registerPluginWithPluginName(plugin, "MyService");
  EXPECT_EQ(host->pluginsMap().at("myservice"), "ProbePlugin");
  EXPECT_EQ(host->getCommandInstance("myservice"), plugin);
  EXPECT_EQ(plugin->initializations, 1);
  EXPECT_TRUE(plugin->hadViewController);
  EXPECT_TRUE(plugin->hadCommandDelegate);
}

// The map still leads from "probe" to ProbePlugin, so replacing the instance filed under that
// class name changes what the service returns. The earlier instance is not initialised again.
TEST_F(RegistryTest, RegisteringUnderAClassNameReplacesAnEarlierInstance) {
  auto first = probe("probe");
  auto second = std::make_shared<ProbePlugin>();
  host->registerPluginWithClassName(second, "ProbePlugin");
  EXPECT_EQ(probe("probe"), second);
  EXPECT_EQ(second->initializations, 1);
  EXPECT_EQ(first->initializations, 1);
}

// The slow plug-in uses 5 ms of virtual time and the others none, so the total is 5 + 0 + 0 = 5
// ms. The missing class is timed like the rest and does not stop the plug-in after it.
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
  // Only "slow" and "probe" leave an instance; the failed "ghost" leaves no entry.
  EXPECT_EQ(host->pluginObjects().size(), 2u);
  // Asking again returns the instance made at startup, so the count stays at one.
  EXPECT_EQ(probe("probe")->initializations, 1);
}

// With no startup names, even the TotalPluginStartup line is left out.
TEST_F(RegistryTest, EmptyStartupListWritesNothing) {
  twk::LogCapture log;
  host->createStartupPlugins();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(host->pluginObjects().empty());
}

// One plug-in was created by the host and one registered by hand; both must be disposed exactly
// once. The test's own pointers keep them alive for inspection after the registry has let go of
// them.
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

// Dropping the fixture's pointer has to end the host at once. If a plug-in owned its host, the two
// would keep each other alive and the disposal count would stay at zero.
TEST_F(RegistryTest, TheHostEndingDisposesItsPlugins) {
  auto plugin = probe("probe");
  host.reset();
  EXPECT_EQ(plugin->disposals, 1);
  EXPECT_FALSE(plugin->commandDelegate());
}

namespace {

// Offers all three application-event handlers; whether it hears them depends on the class.
class EventHearingPlugin : public TWKPlugin,
                           public TWKLocalNotificationHandler,
                           public TWKLaunchHandler,
                           public TWKUserNotificationSettingsHandler {
 public:
  explicit EventHearingPlugin(std::string className) : TWKPlugin(std::move(className)) {}
  void pluginInitialize() override { heard.push_back("initialize"); }
  // The cast needs the posted object to be exactly a Json and throws std::bad_any_cast otherwise.
  // Writing the payload into the entry shows which event arrived with which data.
  void didReceiveLocalNotification(const twk::Notification& n) override {
    heard.push_back("local " + std::any_cast<Json>(n.object).dump());
  }
  void didFinishLaunchingWithOptions(const twk::Notification& n) override {
    heard.push_back("launched " + std::any_cast<Json>(n.object).dump());
  }
  void didRegisterUserNotificationSettings(const twk::Notification& n) override {
    heard.push_back("settings " + std::any_cast<Json>(n.object).dump());
  }
  std::vector<std::string> heard;
};

// Differs from a plain EventHearingPlugin only in its name and the marker, so the marker accounts
// for the events it hears.
class AppEventPlugin : public EventHearingPlugin, public RMDAppEventDelegate {
 public:
  AppEventPlugin() : EventHearingPlugin("AppEventPlugin") {}
};

// Adopts the marker but offers only one handler.
class LaunchOnlyPlugin : public TWKPlugin, public RMDAppEventDelegate, public TWKLaunchHandler {
 public:
  LaunchOnlyPlugin() : TWKPlugin("LaunchOnlyPlugin") {}
  void didFinishLaunchingWithOptions(const twk::Notification&) override { ++launches; }
  int launches = 0;
};

// Each event carries a different payload, so a handler wired to the wrong event would show up in
// the recorded text.
void postApplicationEvents() {
  auto& center = twk::NotificationCenter::defaultCenter();
  center.post(TWKLocalNotification, nullptr, Json{{"id", 1}});
  center.post(UIApplicationDidFinishLaunchingNotification, nullptr, Json::object());
  center.post(UIApplicationRegisterUserNotificationSettings, nullptr, Json{{"types", 7}});
}

}  // namespace

TEST_F(RegistryTest, PluginsThatAdoptTheAppEventMarkerHearTheEventsTheyOfferHandlersFor) {
  struct Case {
    std::shared_ptr<EventHearingPlugin> plugin;
    std::vector<std::string> heard;
  };
  // "initialize" comes first because registration happens before anything is posted; the rest
  // follows the posting order.
  const std::vector<std::string> everything{"initialize", R"(local {"id":1})", "launched {}",
                                            R"(settings {"types":7})"};
  const std::vector<Case> cases{
      {std::make_shared<AppEventPlugin>(), everything},
      // The local-notification plug-in hears them by its name.
      {std::make_shared<EventHearingPlugin>("RMDLocalNotification"), everything},
      // Offering handlers is not enough without the marker.
      {std::make_shared<EventHearingPlugin>("PlainPlugin"), {"initialize"}},
  };
  auto launchOnly = std::make_shared<LaunchOnlyPlugin>();
  host->registerPluginWithClassName(launchOnly, "LaunchOnlyPlugin");
  // Registration uses each plug-in's own class name, which matters for RMDLocalNotification, the
  // case that has no marker and is recognised by name.
  for (const auto& c : cases) host->registerPluginWithClassName(c.plugin, c.plugin->className());
  postApplicationEvents();
  for (const auto& c : cases) EXPECT_EQ(c.plugin->heard, c.heard) << c.plugin->className();
  // All three events were posted, yet only the launch is counted; the two it has no handler for
  // pass it by.
  EXPECT_EQ(launchOnly->launches, 1);
}
