// End-to-end tests of local notifications in the tanwick program: the page schedules over
// the real bridge, the program's centre fires on time while it runs, and what is still
// pending when the program ends fires in its next run on the same data folder; the
// badge's number answers back and its configuration is kept across runs; and the desktop's
// notification service shows them and its answers reach the page as events.
#include "platform/foundation/scoped_environment_testing.hpp"
#include "tests/e2e/program/program_e2e_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using Json = nlohmann::json;
using e2e::DataFolder;
using e2e::reports;

namespace {

std::vector<std::string> runNotificationPage(const DataFolder& data) {
  return reports(*e2e::runToTheEnd("notifications", data));
}

}  // namespace

TEST(ProgramNotifications, FireWhileRunningAndWhatIsPendingFiresInTheNextRunBesideTheBadge) {
  DataFolder data;
  EXPECT_EQ(runNotificationPage(data), (std::vector<std::string>{
                                           "event add 1 Tea queued 0",
                                           "event add 2 Later queued 0",
                                           "scheduled, permitted false",
                                           "event trigger 1 Tea queued 0",
                                           "triggered [1]",
                                           "badge set 3",
                                           "badge get 3",
                                           "badge clear 0",
                                           "DONE",
                                       }));
  EXPECT_EQ(runNotificationPage(data), (std::vector<std::string>{
                                           "pending [2]",
                                           R"(badge config {"autoClear":true})",
                                           "event trigger 2 Later queued 0",
                                           "DONE",
                                       }));
}

namespace {

std::vector<Json> recordedNotifications(const std::filesystem::path& file) {
  std::vector<Json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  return lines;
}

}  // namespace

namespace {

constexpr const char* kWindowClass = "org.tanwick.e2e";

// Runs the desktop page under a session bus of its own with the test's notification
// service on it, which records what the program shows and answers as a person would;
// the page's reports are checked here, the shown notifications answered.
std::vector<Json> runTheDesktopPage(const DataFolder& data, std::vector<std::string> serverOptions = {}) {
  std::filesystem::create_directories(data.path());
  std::ofstream(data / "answers.txt") << R"({"button": "Allow"})"
                                      << "\n";
  setenv("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").c_str(), 1);
  std::vector<std::string> arguments{"--",       TANWICK_E2E_NOTIFICATION_SERVER,
                                     "--record", (data / "shown.jsonl").string(),
                                     "--answer", "reply:green please",
                                     "--answer", "click"};
  for (const auto& option : serverOptions) arguments.push_back(option);
  arguments.insert(arguments.end(), {"--", TANWICK_E2E_PROGRAM});
  for (const auto& argument : e2e::toTheEndArguments("notifications-desktop", data)) arguments.push_back(argument);
  e2e::ProgramProcess process("/usr/bin/dbus-run-session", arguments);
  const auto status = process.waitForExit(45);
  unsetenv("TANWICK_DIALOG_ANSWERS");
  EXPECT_EQ(status, 0) << process.transcript();

  EXPECT_EQ(reports(process), (std::vector<std::string>{
                                  "permission true",
                                  "event add 1",
                                  "event trigger 1",
                                  "event clear 1",
                                  "event reply 1 text green please",
                                  "event add 2",
                                  "event trigger 2",
                                  "event clear 2",
                                  "event click 2",
                                  "triggered []",
                                  "badge 7",
                                  "DONE",
                              }))
      << process.transcript();
  return recordedNotifications(data / "shown.jsonl");
}

// The two notifications of the desktop page, as shown (the service reads markup and
// offers a reply field), with the application's icon as `icon` checks it.
void expectTheShownNotifications(const std::vector<Json>& shown, const std::function<void(const Json&)>& icon) {
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]["app"], "Tanwick E2E");
  EXPECT_EQ(shown[0]["summary"], "Tea time");
  // The service reads markup: the page's text reaches it escaped.
  EXPECT_EQ(shown[0]["body"], "In the garden\nGreen &lt;b&gt;or&lt;/b&gt; black &amp; co?");
  EXPECT_EQ(shown[0]["actions"], Json({"default", "Open", "inline-reply", "Reply", "later", "Later"}));
  EXPECT_EQ(shown[0]["hints"],
            Json({{"sound-name", "message-new-instant"}, {"desktop-entry", "tanwick-org.tanwick.e2e"}}));
  EXPECT_EQ(shown[1]["summary"], "Biscuits");
  EXPECT_EQ(shown[1]["actions"], Json({"default", "Open"}));
  EXPECT_EQ(shown[1]["hints"], Json({{"desktop-entry", "tanwick-org.tanwick.e2e"}}));
  for (const auto& notification : shown) icon(notification["icon"]);
}

}  // namespace

TEST(ProgramNotifications, TheDesktopShowsThemItsAnswersReachThePageAndDocksHearTheBadge) {
  DataFolder data;
  std::vector<Json> shown;
  std::vector<Json> counts;
  for (auto& line : runTheDesktopPage(data)) (line.contains("launcher") ? counts : shown).push_back(line);
  EXPECT_EQ(counts,
            (std::vector<Json>{
                {{"launcher", "application://tanwick-org.tanwick.e2e.desktop"}, {"count", 7}, {"visible", true}},
                {{"launcher", "application://tanwick-org.tanwick.e2e.desktop"}, {"count", 4}, {"visible", true}},
                {{"launcher", "application://tanwick-org.tanwick.e2e.desktop"}, {"count", 0}, {"visible", false}},
            }));
  // Not registered: the banner shows the icon file the program wrote for its windows (the
  // runtime's own, for a bundle without one).
  expectTheShownNotifications(shown, [](const Json& icon) {
    ASSERT_TRUE(icon.is_string());
    const std::string uri = icon.get<std::string>();
    const std::string suffix =
        std::string("/tanwick/icons/") + kWindowClass + "/hicolor/scalable/apps/" + kWindowClass + ".svg";
    ASSERT_EQ(uri.rfind("file:///", 0), 0u) << uri;
    ASSERT_TRUE(uri.ends_with(suffix)) << uri;
    EXPECT_TRUE(std::filesystem::is_regular_file(uri.substr(7))) << uri;
  });
}

// A registered application's banners name its icon, which its launcher entry put in the
// icon theme. The service is slow to tell what it can do: the notifications the page
// asks for meanwhile wait for it, keep their order and still get the reply field.
TEST(ProgramNotifications, ARegisteredAppsBannersNameItsIconAndWaitForASlowServicesCapabilities) {
  DataFolder data;
  std::filesystem::create_directories(data.path());
  twk::testing::ScopedEnvironment dataHome("XDG_DATA_HOME", (data / "desktop").string());
  e2e::ProgramProcess registering(TANWICK_E2E_PROGRAM, {"register", e2e::bundle("notifications-desktop")});
  ASSERT_EQ(registering.waitForExit(30), 0) << registering.transcript();
  std::vector<Json> shown;
  for (auto& line : runTheDesktopPage(data, {"--capabilities-delay", "2000"}))
    if (!line.contains("launcher")) shown.push_back(line);
  expectTheShownNotifications(shown, [](const Json& icon) { EXPECT_EQ(icon, kWindowClass); });
}

// The position comes from the file TANWICK_LOCATION names; moving into the circle fires.
TEST(ProgramNotifications, ARegionTriggerFiresWhenThePositionEntersItsCircle) {
  DataFolder data;
  std::filesystem::create_directories(data.path());
  const auto location = data / "location";
  std::ofstream(location) << "52.54 13.405\n";
  setenv("TANWICK_LOCATION", location.c_str(), 1);
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, e2e::toTheEndArguments("notifications-region", data));
  unsetenv("TANWICK_LOCATION");
  ASSERT_TRUE(process.waitForLine("E2E scheduled", 30)) << process.transcript();
  std::ofstream(location) << "52.5201 13.405\n";
  ASSERT_EQ(process.waitForExit(30), 0) << process.transcript();
  EXPECT_EQ(reports(process), (std::vector<std::string>{
                                  "event add 7",
                                  "scheduled",
                                  "event trigger 7",
                                  "still scheduled []",
                                  "DONE",
                              }));
}
