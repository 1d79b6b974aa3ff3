/*
 * Tests what a plug-in gets from its base class: notifications passed on to its hooks, strings and
 * images from its own resource bundle, and tables that map action names to methods. A listening
 * plug-in writes down each hook or action that runs, and the tests compare that list with what
 * they posted or called. Observation starts with initWithWebViewEngine() and ends with the
 * plug-in. The notification center and the main bundle are process-wide, so the tests compare
 * against a starting count or put the value back.
 */
#include "host/plugin.hpp"

#include "host/notifications.hpp"
#include "host/testing/recording_engine.hpp"
#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/notification_center.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/ui/application_notifications.hpp"

#include <gtest/gtest.h>

namespace {

class ListeningPlugin : public TWKPlugin {
 public:
  ListeningPlugin() : TWKPlugin("ListeningPlugin") {}

  void handleOpenURL(const twk::Notification& n) override {
    // Works only for a posted object that is exactly a std::string; a string literal would make
    // the cast throw.
    heard.push_back("open " + std::any_cast<std::string>(n.object));
  }
  void handleOpenURLWithApplicationSourceAndAnnotation(const twk::Notification&) override {
    heard.push_back("open with source");
  }
  void onAppTerminate() override { heard.push_back("terminate"); }
  void onMemoryWarning() override { heard.push_back("memory"); }
  void onReset() override { heard.push_back("reset"); }

  void act(const TWKInvokedUrlCommand&) { heard.push_back("act"); }
  void other(const TWKInvokedUrlCommand&) { heard.push_back("other"); }

  // Entries are in call order, so the comparisons check the sequence as well as the set of calls.
  std::vector<std::string> heard;
};

// Posts each event the plug-in listens for. Only the reset takes a sender, because it is the one
// that has to match a particular web view.
void postAll(const void* resetSender) {
  auto& center = twk::NotificationCenter::defaultCenter();
  center.post(UIApplicationWillTerminateNotification);
  center.post(UIApplicationDidReceiveMemoryWarningNotification);
  center.post(TWKPluginHandleOpenURLNotification, nullptr, std::string("app://x"));
  center.post(TWKPluginHandleOpenURLWithAppSourceAndAnnotationNotification, nullptr, Json::object());
  center.post(TWKPluginResetNotification, resetSender);
}

}  // namespace

// The application-wide events arrive whoever sends them, while a reset counts only if its sender
// is the web view of the plug-in's own engine.
TEST(Plugin, ObservesTheApplicationAndItsOwnWebViewsResets) {
  auto engine = std::make_shared<TWKRecordingEngine>();
  auto plugin = std::make_shared<ListeningPlugin>();
  plugin->initWithWebViewEngine(engine);
  EXPECT_EQ(plugin->webViewEngine(), engine);
  EXPECT_EQ(plugin->webView(), engine->engineWebView());

  // The sender is compared as a plain address, so the raw pointer of the engine's view is enough.
  postAll(engine->engineWebView().get());
  EXPECT_EQ(plugin->heard,
            (std::vector<std::string>{"terminate", "memory", "open app://x", "open with source", "reset"}));

  // A reset of another web view, or of none, is not this plug-in's.
  plugin->heard.clear();
  twk::View otherWebView;
  twk::NotificationCenter::defaultCenter().post(TWKPluginResetNotification, &otherWebView);
  twk::NotificationCenter::defaultCenter().post(TWKPluginResetNotification, nullptr);
  EXPECT_TRUE(plugin->heard.empty());
}

// Here the plug-in's web view is null and one reset has a null sender as well. The two must not
// count as a match, or a reset from nobody would reach each plug-in that has no engine.
TEST(Plugin, WithoutAnEngineNoResetReachesIt) {
  auto plugin = std::make_shared<ListeningPlugin>();
  plugin->initWithWebViewEngine(nullptr);
  EXPECT_FALSE(plugin->webView());
  twk::View someWebView;
  twk::NotificationCenter::defaultCenter().post(TWKPluginResetNotification, &someWebView);
  twk::NotificationCenter::defaultCenter().post(TWKPluginResetNotification, nullptr);
  EXPECT_TRUE(plugin->heard.empty());
}

TEST(Plugin, ObservationsEndWithThePlugin) {
  auto& center = twk::NotificationCenter::defaultCenter();
  // Taken as a baseline because other observers may already be registered in the shared center;
  // only the difference matters.
  const size_t before = center.observerCount(UIApplicationWillTerminateNotification);
  {
    auto plugin = std::make_shared<ListeningPlugin>();
    plugin->initWithWebViewEngine(nullptr);
    // Exactly one more observer, so the plug-in registers once for this event.
    EXPECT_EQ(center.observerCount(UIApplicationWillTerminateNotification), before + 1);
  }
  EXPECT_EQ(center.observerCount(UIApplicationWillTerminateNotification), before);
  postAll(nullptr);  // nothing left to call
}

// The bundle is found by the plug-in's class name, ListeningPlugin.bundle, inside the main bundle.
TEST(Plugin, FindsItsStringsAndImagesInItsOwnResourceBundle) {
  twk::TemporaryDirectory main;
  main.write("ListeningPlugin.bundle/Localizable.strings", R"("title" = "Record"; "ok" = "OK";)");
  main.write("ListeningPlugin.bundle/mic.png", "png");
  main.write("ListeningPlugin.bundle/stop.jpg", "jpg");
  // A second bundle with a key of its own shows that the search does not spill over into other
  // plug-ins' resources.
  main.write("Other.bundle/Localizable.strings", R"("only" = "elsewhere";)");
  twk::Bundle::setMainBundle(twk::Bundle::bundleWithPath(main.path()));
  ListeningPlugin plugin;
  EXPECT_EQ(plugin.pluginLocalizedString("title"), std::optional<std::string>("Record"));
  EXPECT_EQ(plugin.pluginLocalizedString("only"), std::nullopt);
  // A name without an extension is looked up as .png, so "mic" and "mic.png" lead to the same
  // file.
  EXPECT_EQ(plugin.pluginImageResource("mic"),
            twk::Url::fileURLWithPath(main.pathOf("ListeningPlugin.bundle/mic.png")));
  EXPECT_EQ(plugin.pluginImageResource("mic.png"),
            twk::Url::fileURLWithPath(main.pathOf("ListeningPlugin.bundle/mic.png")));
  EXPECT_EQ(plugin.pluginImageResource("stop.jpg"),
            twk::Url::fileURLWithPath(main.pathOf("ListeningPlugin.bundle/stop.jpg")));
  // stop.jpg exists, but the bare name tries only stop.png, so nothing is found.
  EXPECT_EQ(plugin.pluginImageResource("stop"), std::nullopt);
  EXPECT_EQ(plugin.pluginImageResource("mic.gif"), std::nullopt);

  twk::TemporaryDirectory bare;
  // The same plug-in object is asked again after the switch, so an answer remembered from the
  // first bundle would fail the next two checks.
  twk::Bundle::setMainBundle(twk::Bundle::bundleWithPath(bare.path()));
  EXPECT_EQ(plugin.pluginLocalizedString("title"), std::nullopt);
  EXPECT_EQ(plugin.pluginImageResource("mic"), std::nullopt);
  // Put back because the main bundle outlives this test, while the directories it pointed to do
  // not.
  twk::Bundle::setMainBundle(nullptr);
}

TEST(ActionTable, FindsActionsByNameAndMergesTables) {
  const auto base =
      TWKActionTable::of<ListeningPlugin>({{"act", &ListeningPlugin::act}, {"keep", &ListeningPlugin::act}});
  // with() gives a new table and leaves the base as it was: base still runs act() below, although
  // the merged table has other() under the same name.
  const auto merged = base.with(TWKActionTable::of<ListeningPlugin>({{"act", &ListeningPlugin::other}}));
  ListeningPlugin plugin;
  const TWKInvokedUrlCommand command(Json::array(), "cb", "Listening", "act");

  ASSERT_TRUE(base.find("act"));
  (*base.find("act"))(plugin, command);
  (*merged.find("act"))(plugin, command);  // the added table wins
  (*merged.find("keep"))(plugin, command);
  // In call order: "act" from the base table, "act" replaced by other() in the merged one, and
  // "keep" carried over, which runs act().
  EXPECT_EQ(plugin.heard, (std::vector<std::string>{"act", "other", "act"}));
  // Names must match exactly; a trailing colon is not stripped.
  EXPECT_FALSE(base.find("act:"));
  // Lookup goes by the name given in the table. A method called other exists, but no entry of the
  // base table has that name.
  EXPECT_FALSE(base.find("other"));
  EXPECT_FALSE(plugin.actions().find("act"));  // the base class has no actions
}
