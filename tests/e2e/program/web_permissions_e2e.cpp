// End-to-end tests of the web's permission requests: a page asks as web pages do
// (Notification.requestPermission, navigator.geolocation, getUserMedia) and the program
// answers through the permission of its own service for the same thing, asked once
// through the dialog answer file, and the page sees the answer.
#include "platform/foundation/scoped_environment_testing.hpp"
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Json = nlohmann::json;
using e2e::DataFolder;
using e2e::reports;
using twk::testing::ScopedEnvironment;

namespace {

// The answer file pressing these buttons, in order.
void writeAnswers(const DataFolder& data, const std::vector<std::string>& buttons) {
  std::filesystem::create_directories(data.path());
  std::ofstream answers(data / "answers.txt");
  for (const auto& button : buttons) answers << Json{{"button", button}}.dump() << "\n";
}

size_t questions(const e2e::ProgramProcess& process, const std::string& title) {
  return process.linesStartingWith("Scripted answer to the alert \"" + title + "\"").size();
}

std::vector<Json> recorded(const std::filesystem::path& file) {
  std::vector<Json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  return lines;
}

// The process below `ancestor` whose program is named `name`, once there is one.
std::optional<pid_t> descendantNamed(pid_t ancestor, const std::string& name, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::map<pid_t, std::pair<pid_t, std::string>> processes;  // parent and name by pid
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string id = entry.path().filename().string();
      if (id.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const auto open = text.find('('), close = text.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      std::istringstream rest(text.substr(close + 2));
      char state = 0;
      pid_t parent = 0;
      rest >> state >> parent;
      processes[std::stoi(id)] = {parent, text.substr(open + 1, close - open - 1)};
    }
    for (const auto& [pid, process] : processes) {
      if (process.second != name) continue;
      for (pid_t up = process.first; up > 1 && processes.count(up); up = processes[up].first)
        if (up == ancestor) return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

// The notification page under a session bus with the tests' notification service, which
// clicks what it is shown; the test clicks the page, which then asks.
std::unique_ptr<e2e::ProgramProcess> runNotificationPage(const DataFolder& data) {
  ScopedEnvironment answers("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").string());
  std::vector<std::string> arguments{"--",       TANWICK_E2E_NOTIFICATION_SERVER,
                                     "--record", (data / "shown.jsonl").string(),
                                     "--answer", "click",
                                     "--",       TANWICK_E2E_PROGRAM};
  for (const auto& argument : e2e::toTheEndArguments("web-notification", data, {.seconds = 30}))
    arguments.push_back(argument);
  auto process = std::make_unique<e2e::ProgramProcess>("/usr/bin/dbus-run-session", arguments);
  EXPECT_TRUE(process->waitForLine("E2E ready", 20)) << process->transcript();
  const auto program = descendantNamed(process->pid(), "tanwick", 10);
  EXPECT_TRUE(program) << process->transcript();
  if (!program) return process;
  auto window = e2e::X11Window::ofProcess(*program, 10);
  EXPECT_TRUE(window) << process->transcript();
  for (int attempt = 0; window && attempt < 5 && !process->waitForLine("E2E asked", 2); ++attempt)
    window->click(40, 40);
  EXPECT_EQ(process->waitForExit(45), 0) << process->transcript();
  return process;
}

}  // namespace

TEST(WebPermissions, AnAllowedPageShowsItsNotificationOnTheDesktopAndHearsTheClick) {
  DataFolder data;
  writeAnswers(data, {"Allow"});
  auto process = runNotificationPage(data);
  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "permission default",
                                   "ready",
                                   "asked",
                                   "answer granted granted",
                                   "click Kettle",
                                   "DONE",
                               }))
      << process->transcript();
  EXPECT_EQ(questions(*process, "Notifications"), 1u) << process->transcript();
  const auto shown = recorded(data / "shown.jsonl");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].value("summary", ""), "Kettle") << shown[0].dump();
  EXPECT_EQ(shown[0].value("body", ""), "The tea is ready") << shown[0].dump();

  // The next run knows the answer: the page is granted without a question.
  writeAnswers(data, {});
  auto again = runNotificationPage(data);
  const auto later = reports(*again);
  ASSERT_FALSE(later.empty()) << again->transcript();
  EXPECT_EQ(std::vector<std::string>(later.begin() + 1, later.end()),
            (std::vector<std::string>{"ready", "asked", "answer granted granted", "click Kettle", "DONE"}))
      << again->transcript();
  EXPECT_EQ(questions(*again, "Notifications"), 0u) << again->transcript();
}

TEST(WebPermissions, ARefusedPageIsDeniedNotifications) {
  DataFolder data;
  writeAnswers(data, {"Don't Allow"});
  auto process = runNotificationPage(data);
  EXPECT_EQ(reports(*process),
            (std::vector<std::string>{"permission default", "ready", "asked", "answer denied denied", "DONE"}))
      << process->transcript();
  EXPECT_TRUE(recorded(data / "shown.jsonl").empty());
}

TEST(WebPermissions, GeolocationIsAskedOnceAndComesFromTheRegionTriggersSource) {
  struct Case {
    const char* button;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {"Allow", {"watching 52.5200 13.4050", "position 52.5200 13.4050", "DONE"}},
      {"Don't Allow", {"not watching 1", "error 1 User denied Geolocation", "DONE"}},
  };
  for (const auto& c : cases) {
    DataFolder data;
    writeAnswers(data, {c.button});
    std::ofstream(data / "position") << "52.52 13.405\n";
    ScopedEnvironment answers("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").string());
    ScopedEnvironment location("TANWICK_LOCATION", (data / "position").string());
    auto process = e2e::runToTheEnd("web-geolocation", data, {.seconds = 40});
    EXPECT_EQ(reports(*process), c.reports) << c.button << "\n" << process->transcript();
    EXPECT_EQ(questions(*process, "Location"), 1u) << c.button << "\n" << process->transcript();

    // The next run answers as the person did, without a question.
    writeAnswers(data, {});
    auto again = e2e::runToTheEnd("web-geolocation", data, {.seconds = 40});
    EXPECT_EQ(reports(*again), c.reports) << c.button << "\n" << again->transcript();
    EXPECT_EQ(questions(*again, "Location"), 0u) << c.button << "\n" << again->transcript();
  }
}

TEST(WebPermissions, CameraAndMicrophoneAreTheCaptureServicesPermissionsAndTheScreenIsRefused) {
  struct Case {
    std::vector<std::string> buttons;  // the camera's, then the microphone's
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {{"Allow", "Allow"},
       {"camera granted video", "microphone granted audio", "both granted audio,video", "waiting for a click",
        "asked for the screen", "screen refused NotAllowedError", "DONE"}},
      {{"Don't Allow", "Allow"},
       {"camera refused NotAllowedError", "microphone granted audio", "both refused NotAllowedError",
        "waiting for a click", "asked for the screen", "screen refused NotAllowedError", "DONE"}},
  };
  for (const auto& c : cases) {
    DataFolder data;
    writeAnswers(data, c.buttons);
    ScopedEnvironment answers("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").string());
    ScopedEnvironment devices("TANWICK_WEB_CAPTURE_DEVICES", "mock");
    e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, e2e::toTheEndArguments("web-media", data, {.seconds = 40}));
    ASSERT_TRUE(process.waitForLine("E2E waiting for a click", 30)) << process.transcript();
    auto window = e2e::X11Window::ofProcess(process.pid(), 10);
    ASSERT_TRUE(window) << process.transcript();
    for (int attempt = 0; attempt < 5 && !process.waitForLine("E2E asked for the screen", 2); ++attempt)
      window->click(40, 40);
    EXPECT_EQ(process.waitForExit(45), 0) << process.transcript();
    EXPECT_EQ(reports(process), c.reports) << c.buttons[0] << "\n" << process.transcript();
    EXPECT_EQ(questions(process, "Camera"), 1u) << process.transcript();
    EXPECT_EQ(questions(process, "Microphone"), 1u) << process.transcript();
    EXPECT_TRUE(
        process.hasLine("Web permissions: refused the page's request for screen capture: the program has no "
                        "permission of its own for it"))
        << process.transcript();
  }
}
