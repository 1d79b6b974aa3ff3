/*
 * Each check starts a new application with a chosen Info.plist, sends one action through the host
 * and compares both the JSON the page gets and the lines logged on the way. ask() does all of
 * that, so the tests differ only in the keys they supply and the texts they expect.
 */
#include "plugins/device/app_version.hpp"

#include "host/testing/test_host.hpp"
#include "host/view_controller_testing.hpp"
#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

namespace {

struct Answer {
  std::string message;  // the message's JSON text, as the page receives it
  std::vector<std::string> log;
};

// The answer to one action of a fresh application whose Info.plist holds `infoBody`.
Answer ask(const std::string& infoBody, const char* action) {
  // The application comes before the host and the plug-in, so its Info.plist is in place when the
  // action reads the bundle.
  TWKTestApplication app(infoBody);
  TWKTestHost host;
  host.addPlugin<AppVersion>("AppVersion");
  // Capturing starts after the plug-in is added, which keeps lines from the setup out of the
  // comparison.
  twk::LogCapture log;
  EXPECT_TRUE(host.send(Json::array({"AppVersion1", "AppVersion", action, Json::array()})));
  app.loop->runUntilIdle();
  const auto callbacks = host.callbacks();
  EXPECT_EQ(callbacks.size(), 1u) << action;
  // EXPECT_EQ does not stop the function, so this guards the access to callbacks[0] below.
  if (callbacks.empty()) return {};
  EXPECT_EQ(callbacks[0].status, 1) << action;
  EXPECT_FALSE(callbacks[0].keepCallback) << action;
  return {callbacks[0].message.dump(), log.lines()};
}

constexpr const char* kShortVersion = "<key>CFBundleShortVersionString</key><string>2.3.1</string>\n";
constexpr const char* kVersion = "<key>CFBundleVersion</key><string>42</string>\n";
constexpr const char* kDisplayName = "<key>CFBundleDisplayName</key><string>Tide Tables</string>\n";

}  // namespace

TEST(AppVersion, AnswersTheInfoPlistTexts) {
  // No identifier is among these keys; the expected "org.example.test" comes from the test
  // application itself.
  const std::string full = std::string(kShortVersion) + kVersion + kDisplayName;
  struct Case {
    const char* action;
    const char* message;
  };
  const Case cases[] = {
      {"getAppName", R"("Tide Tables")"},
      {"getPackageName", R"("org.example.test")"},
      {"getVersionNumber", R"("2.3.1")"},
      {"getVersionCode", R"("42")"},
  };
  for (const auto& c : cases) {
    const auto answer = ask(full, c.action);
    EXPECT_EQ(answer.message, c.message) << c.action;
    EXPECT_TRUE(answer.log.empty()) << c.action;
  }
}

TEST(AppVersion, TheVersionNumberFallsBackToTheBuildNumberThenGivesUp) {
  const auto fallback = ask(kVersion, "getVersionNumber");
  EXPECT_EQ(fallback.message, R"("42")");
  EXPECT_EQ(fallback.log, std::vector<std::string>{"CFBundleShortVersionString was nil, attempting CFBundleVersion"});

  const auto none = ask("", "getVersionNumber");
  // An absent message reaches the page as JSON null, not as an empty string.
  EXPECT_EQ(none.message, "null");
  EXPECT_EQ(none.log, (std::vector<std::string>{"CFBundleShortVersionString was nil, attempting CFBundleVersion",
                                                "CFBundleVersion was also nil, giving up"}));
}

TEST(AppVersion, MissingKeysAnswerWithoutAMessage) {
  for (const char* action : {"getAppName", "getVersionCode"}) {
    // The short version alone is present, so neither action finds its key. The empty log also
    // shows that getVersionCode does not fall back to it.
    const auto answer = ask(kShortVersion, action);
    EXPECT_EQ(answer.message, "null") << action;
    EXPECT_TRUE(answer.log.empty()) << action;
  }
}
