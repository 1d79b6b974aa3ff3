// End-to-end tests of region triggers fed by GeoClue: without TANWICK_LOCATION the program
// asks the system bus's location service, here the tests' own on a private bus; the
// person is asked once through the dialog answer file.
#include "platform/foundation/scoped_environment_testing.hpp"
#include "tests/e2e/program/program_e2e_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using Json = nlohmann::json;
using e2e::DataFolder;
using e2e::reports;
using e2e::runArguments;
using twk::testing::ScopedEnvironment;

namespace {

constexpr const char* kLocationQuestion =
    R"(Scripted answer to the alert "Location" (Allow Tanwick E2E to use your location?): )";

// The region page under the tests' GeoClue, the person answering the location question
// with `button`; the device starts some 2 km north of the page's circle. The program ends
// when the page is done or after `seconds`.
class GeoClueRun {
 public:
  GeoClueRun(const std::string& button, int seconds) {
    std::filesystem::create_directories(data_.path());
    std::ofstream(data_ / "answers.txt") << Json{{"button", button}}.dump() << "\n";
    moveTo("52.54 13.405");
    ScopedEnvironment answers("TANWICK_DIALOG_ANSWERS", (data_ / "answers.txt").string());
    std::vector<std::string> arguments{
        "--",         TANWICK_E2E_GEOCLUE_SERVER,    "--record", (data_ / "geoclue.jsonl").string(),
        "--position", (data_ / "position").string(), "--",       TANWICK_E2E_PROGRAM};
    for (const auto& argument : e2e::toTheEndArguments("notifications-region", data_, {.seconds = seconds}))
      arguments.push_back(argument);
    process_.emplace("/usr/bin/dbus-run-session", arguments);
  }

  e2e::ProgramProcess& process() { return *process_; }
  void moveTo(const std::string& position) { std::ofstream(data_ / "position") << position << "\n"; }

  // What the program asked of the service, in order.
  std::vector<Json> recorded() const {
    std::vector<Json> lines;
    std::ifstream in(data_ / "geoclue.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  long questionsAsked() const {
    const auto& lines = process_->lines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.rfind(kLocationQuestion, 0) == 0; });
  }

 private:
  DataFolder data_;
  std::optional<e2e::ProgramProcess> process_;
};

}  // namespace

TEST(ProgramGeoClue, ARegionTriggerFiresWhenTheLocationServiceMovesThePositionIntoItsCircle) {
  GeoClueRun run("Allow", 40);
  auto& process = run.process();
  ASSERT_TRUE(process.waitForLine("E2E scheduled", 30)) << process.transcript();
  // The first position only tells where the device is: it must have come before moving.
  ASSERT_TRUE(process.waitForLine("GeoClue: at 52.54 13.405", 30)) << process.transcript();
  run.moveTo("52.5201 13.405");
  ASSERT_EQ(process.waitForExit(30), 0) << process.transcript();

  EXPECT_EQ(reports(process), (std::vector<std::string>{
                                  "event add 7",
                                  "scheduled",
                                  "event trigger 7",
                                  "still scheduled []",
                                  "DONE",
                              }));
  EXPECT_EQ(run.questionsAsked(), 1) << process.transcript();
  EXPECT_TRUE(process.hasLine(std::string(kLocationQuestion) + "Allow")) << process.transcript();
  // Started under the application's desktop id, and stopped when the program ended.
  EXPECT_EQ(run.recorded(), (std::vector<Json>{
                                {{"call", "GetClient"}},
                                {{"set", "DesktopId"}, {"value", "tanwick-org.tanwick.e2e"}},
                                {{"set", "RequestedAccuracyLevel"}, {"value", 8}},
                                {{"call", "Start"}},
                                {{"call", "Stop"}},
                            }));
}

TEST(ProgramGeoClue, RefusedTheLocationTheProgramSaysSoOnceAndNeverStartsAClient) {
  // The page never hears its trigger: the program ends after its time.
  GeoClueRun run("Don't Allow", 8);
  auto& process = run.process();
  ASSERT_TRUE(process.waitForLine("E2E scheduled", 30)) << process.transcript();
  run.moveTo("52.5201 13.405");
  ASSERT_EQ(process.waitForExit(30), 1) << process.transcript();

  EXPECT_EQ(reports(process), (std::vector<std::string>{"event add 7", "scheduled"}));
  EXPECT_EQ(process.linesStartingWith("Notifications: the location is not allowed; region triggers do not fire").size(),
            1u)
      << process.transcript();
  EXPECT_EQ(run.questionsAsked(), 1);
  EXPECT_EQ(run.recorded(), std::vector<Json>{});
}

TEST(ProgramGeoClue, WithoutALocationServiceTheProgramSaysSoOnceAndAsksNothing) {
  DataFolder data;
  std::filesystem::create_directories(data.path());
  // Had the program asked, the answer file would have said so.
  std::ofstream(data / "answers.txt") << R"({"button": "Allow"})"
                                      << "\n";
  ScopedEnvironment answers("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").string());
  ScopedEnvironment systemBus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (data / "no-bus").string());
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM,
                              runArguments("notifications-region", data, {"--exit-after-seconds", "8"}));
  ASSERT_EQ(process.waitForExit(30), 1) << process.transcript();

  EXPECT_EQ(reports(process), (std::vector<std::string>{"event add 7", "scheduled"}));
  EXPECT_EQ(process
                .linesStartingWith("Notifications: no location service (Could not connect: No such file or "
                                   "directory); region triggers do not fire")
                .size(),
            1u)
      << process.transcript();
  EXPECT_TRUE(process.linesStartingWith("Scripted answer to the alert \"Location\"").empty());
}
