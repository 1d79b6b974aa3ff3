// End-to-end tests of the program among the desktop's other programs: links handed to
// the application the desktop has for them, a second start handing its URL to the copy
// already running, and the desktop starting a registered bundle for its URL scheme.
//
// Each test that involves the desktop's handlers gets XDG folders of its own, so that
// nothing of the user's desktop is read or changed and no real handler ever starts.
#include "platform/foundation/scoped_environment_testing.hpp"
#include "tests/e2e/program/program_e2e_support.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using e2e::bundle;
using e2e::DataFolder;
using e2e::reports;
using e2e::runArguments;

using twk::testing::ScopedEnvironment;

namespace {

constexpr double kStartSeconds = 30;
constexpr double kEventSeconds = 15;

// A desktop of the test's own: the XDG data and configuration folders of the programs
// the test starts while it lives.
class TestDesktop {
 public:
  TestDesktop()
      : dataHome_("XDG_DATA_HOME", (root_ / "data").string()),
        configHome_("XDG_CONFIG_HOME", (root_ / "config").string()) {
    fs::create_directories(root_ / "data/applications");
    fs::create_directories(root_ / "config");
  }

  fs::path operator/(const std::string& part) const { return root_ / part; }

  // Makes a recorder the desktop's application for `scheme`: a script that writes each
  // URL it is given as a line of recorded.txt.
  void installRecorder(const std::string& scheme) {
    const fs::path script = root_ / "record.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (root_ / "recorded.txt").string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(root_ / "data/applications/e2e-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=E2E recorder\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/" << scheme << ";\n";
    std::ofstream(root_ / "config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/" << scheme << "=e2e-recorder.desktop\n";
  }

  // The lines the recorder has written once there are `count` of them, or what it wrote
  // when `seconds` have passed: the desktop starts it in the background.
  std::vector<std::string> recorded(size_t count, double seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::string> lines;
    while (true) {
      lines.clear();
      std::ifstream file(root_ / "recorded.txt");
      for (std::string line; std::getline(file, line);) lines.push_back(line);
      if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) return lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

 private:
  DataFolder root_;
  ScopedEnvironment dataHome_;
  ScopedEnvironment configHome_;
};

// The values of one group of a key file such as mimeapps.list, by key.
std::map<std::string, std::string> keyFileGroup(const fs::path& file, const std::string& group) {
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  bool inGroup = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      inGroup = line == "[" + group + "]";
    } else if (const auto equals = line.find('='); inGroup && equals != std::string::npos) {
      values[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return values;
}

std::optional<std::string> findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// The processes whose command line holds `argument` as one of its words.
std::vector<pid_t> processesWithArgument(const std::string& argument) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    for (std::string word; std::getline(file, word, '\0');) {
      if (word == argument) {
        found.push_back(static_cast<pid_t>(std::stoi(name)));
        break;
      }
    }
  }
  return found;
}

// Ends, when the test does, the programs the desktop started on a bundle, should the
// test stop before it has ended them itself.
class ProgramsOnBundle {
 public:
  explicit ProgramsOnBundle(std::string path) : path_(std::move(path)) {}
  ~ProgramsOnBundle() {
    for (pid_t pid : processesWithArgument(path_)) kill(pid, SIGKILL);
  }
  ProgramsOnBundle(const ProgramsOnBundle&) = delete;
  ProgramsOnBundle& operator=(const ProgramsOnBundle&) = delete;

 private:
  std::string path_;
};

}  // namespace

TEST(ProgramDesktop, LinksGoToTheDesktopsHandlerOrAreRefusedAndTheStartURLArrivesOnceAfterDeviceReady) {
  TestDesktop desktop;
  desktop.installRecorder("tanwickintent");
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM,
                              e2e::toTheEndArguments("intent", data, {.more = {"--open", "myapp://item/42?from=e2e"}}));
  EXPECT_EQ(process.waitForExit(45), 0) << process.transcript();

  // One delivery of the start URL, after the page's ready event; the page stays where
  // it is through both links.
  EXPECT_EQ(reports(process), (std::vector<std::string>{
                                  "ready tanwicktest://bundle.local/index.html",
                                  "opened myapp://item/42?from=e2e",
                                  "stayed tanwicktest://bundle.local/index.html",
                                  "stayed tanwicktest://bundle.local/index.html",
                                  "DONE",
                              }))
      << process.transcript();
  // The clicked link of the allow-intent scheme went to the desktop's application for it.
  EXPECT_EQ(desktop.recorded(1, kEventSeconds), std::vector<std::string>{"tanwickintent://shared/item?id=7"});
  // The clicked link nobody may open: both refusals.
  const std::string refused = "https://refused.example.invalid/link";
  EXPECT_TRUE(
      process.hasLine("ERROR Internal navigation rejected - <allow-navigation> not set for url='" + refused + "'"))
      << process.transcript();
  EXPECT_TRUE(process.hasLine("ERROR External navigation rejected - <allow-intent> not set for url='" + refused + "'"))
      << process.transcript();
  EXPECT_TRUE(process.linesStartingWith("ERROR External navigation rejected").size() == 1) << process.transcript();
}

TEST(ProgramDesktop, ASecondStartOnTheSameDataHandsItsRequestToTheRunningCopyOnTheSessionBus) {
  const auto busSession = findProgram("dbus-run-session");
  if (!busSession) GTEST_SKIP() << "dbus-run-session is not installed (Debian package dbus-daemon)";
  DataFolder data;
  // The first copy runs on a session bus of its own, whose address it tells first.
  std::vector<std::string> first{"--", "/bin/sh", "-c", "echo \"BUS $DBUS_SESSION_BUS_ADDRESS\"; exec \"$0\" \"$@\"",
                                 TANWICK_E2E_PROGRAM};
  for (const auto& argument : e2e::toTheEndArguments("opened-url", data, {.seconds = 60})) first.push_back(argument);
  e2e::ProgramProcess running(*busSession, first);
  ASSERT_TRUE(running.waitForLine("E2E ready tanwicktest://bundle.local/index.html", kStartSeconds))
      << running.transcript();
  const auto bus = running.linesStartingWith("BUS ");
  ASSERT_EQ(bus.size(), 1u) << running.transcript();
  ScopedEnvironment sessionBus("DBUS_SESSION_BUS_ADDRESS", bus[0].substr(4));

  // A plain start brings the running copy forward; a start with a URL hands it over.
  // Neither runs a page of its own.
  for (const auto& more :
       {std::vector<std::string>{}, std::vector<std::string>{"--open", "tanwickopened://from/second"}}) {
    e2e::ProgramProcess second(TANWICK_E2E_PROGRAM, runArguments("opened-url", data, more));
    EXPECT_EQ(second.waitForExit(kEventSeconds), 0) << second.transcript();
    EXPECT_TRUE(second.hasLine("The application is running already; the request went to it.")) << second.transcript();
    EXPECT_TRUE(reports(second).empty()) << second.transcript();
  }

  EXPECT_EQ(running.waitForExit(kEventSeconds), 0) << running.transcript();
  EXPECT_EQ(reports(running), (std::vector<std::string>{
                                  "ready tanwicktest://bundle.local/index.html",
                                  "opened tanwickopened://from/second",
                                  "DONE",
                              }))
      << running.transcript();
}

TEST(ProgramDesktop, TheDesktopStartsARegisteredBundleForItsSchemeAndThePageReceivesTheURL) {
  const auto gio = findProgram("gio");
  ASSERT_TRUE(gio) << "gio is not installed (Debian package libglib2.0-bin)";
  TestDesktop desktop;
  // The bundle sits where the launcher's command has to quote it.
  const fs::path copy = desktop / "My Apps 100%/it's \"$HOME\"";
  fs::create_directories(copy);
  fs::copy(bundle("opened-url"), copy, fs::copy_options::recursive);
  const std::string bundlePath = fs::canonical(copy).string();
  ProgramsOnBundle started(bundlePath);

  e2e::ProgramProcess registering(TANWICK_E2E_PROGRAM, {"register", copy.string()});
  EXPECT_EQ(registering.waitForExit(kEventSeconds), 0) << registering.transcript();
  EXPECT_EQ(registering.lines(),
            (std::vector<std::string>{
                "The application bundle " + bundlePath +
                    " has no icon (CFBundleIconFiles, CFBundleIconFile, or icon.svg or icon.png in the bundle): the "
                    "runtime's default icon stands for it.",
                "Wrote " + (desktop / "data/applications/tanwick-org.tanwick.e2e.opened.desktop").string() + ".",
                "It opens tanwickopened: URLs from now on."}));
  // The entry shows the icon by its name in the user's icon theme, and docks tie the
  // program's windows to it by their class.
  auto entry = keyFileGroup(desktop / "data/applications/tanwick-org.tanwick.e2e.opened.desktop", "Desktop Entry");
  EXPECT_EQ(entry["Icon"], "org.tanwick.e2e.opened");
  EXPECT_EQ(entry["StartupWMClass"], "org.tanwick.e2e.opened");
  EXPECT_TRUE(fs::is_regular_file(desktop / "data/icons/hicolor/scalable/apps/org.tanwick.e2e.opened.svg"));

  // What a browser does with a link of the scheme: the launched program writes on the
  // opener's output.
  const std::string url = "tanwickopened://item/9?from=desktop";
  e2e::ProgramProcess opening(*gio, {"open", url});
  ASSERT_TRUE(opening.waitForLineFromAnyWriter("E2E DONE", kStartSeconds)) << opening.transcript();
  EXPECT_EQ(reports(opening), (std::vector<std::string>{
                                  "ready tanwicktest://bundle.local/index.html",
                                  "opened " + url,
                                  "DONE",
                              }))
      << opening.transcript();
  // The program runs on the bundle, with its data in the default container of the
  // (test's) desktop.
  EXPECT_TRUE(fs::is_directory(desktop / "data/tanwick/org.tanwick.e2e.opened/Documents"));
  const auto programs = processesWithArgument(bundlePath);
  ASSERT_EQ(programs.size(), 1u);
  kill(programs[0], SIGTERM);
  EXPECT_TRUE(opening.waitForOutputEnd(kEventSeconds)) << opening.transcript();
}

TEST(ProgramDesktop, RegisteringTakesNoSchemeOfTheWebOrTheSystemAndNoOtherApplicationsSchemeUnlessAsked) {
  TestDesktop desktop;
  // Every link of its schemes the user opens would start the application: the browser's,
  // the mail program's and the file manager's stay theirs, and so do those another
  // application has, chosen by the user or only declared by it.
  std::ofstream(desktop / "data/applications/e2e-chosen.desktop")
      << "[Desktop Entry]\nType=Application\nName=Chosen\nExec=true %u\nMimeType=x-scheme-handler/tanwickchosen;\n";
  std::ofstream(desktop / "data/applications/e2e-declaring.desktop")
      << "[Desktop Entry]\nType=Application\nName=Declaring\nExec=true %u\n"
         "MimeType=x-scheme-handler/tanwickdeclared;\n";
  // GIO finds the applications that only declare a type in the folder's index, which the
  // desktop's packages keep (update-desktop-database).
  std::ofstream(desktop / "data/applications/mimeinfo.cache")
      << "[MIME Cache]\nx-scheme-handler/tanwickdeclared=e2e-declaring.desktop;\n";
  std::ofstream(desktop / "config/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/tanwickchosen=e2e-chosen.desktop\n";
  const fs::path app = desktop / "claims";
  fs::create_directories(app / "www");
  std::ofstream(app / "Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>org.tanwick.e2e.claims</string>"
         "<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key><array>"
         "<string>https</string><string>HTTP</string><string>mailto</string><string>file</string>"
         "<string>tanwickfree</string><string>tanwickchosen</string><string>tanwickdeclared</string>"
         "</array></dict></array></dict></plist>\n";
  const std::string icon = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>\n";
  std::ofstream(app / "icon.svg") << icon;
  const std::string fileId = "tanwick-org.tanwick.e2e.claims.desktop";
  const fs::path entry = desktop / ("data/applications/" + fileId);
  auto leftOut = [](const std::string& scheme) {
    return "Left out " + scheme +
           " of CFBundleURLSchemes: it is the web's or the system's own, and its links stay with the desktop's "
           "application for them.";
  };
  auto kept = [](const std::string& scheme, const std::string& other) {
    return scheme + ": URLs stay with " + other +
           ", the desktop's application for them; --replace-defaults gives them to this one.";
  };
  const std::vector<std::string> refused{leftOut("https"), leftOut("HTTP"), leftOut("mailto"), leftOut("file"),
                                         "Wrote " + entry.string() + "."};

  // Twice: the second time the application is the default of its scheme already.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    e2e::ProgramProcess registering(TANWICK_E2E_PROGRAM, {"register", app.string()});
    EXPECT_EQ(registering.waitForExit(kEventSeconds), 0) << registering.transcript();
    auto expected = refused;
    expected.insert(expected.end(),
                    {"It opens tanwickfree: URLs from now on.", kept("tanwickchosen", "e2e-chosen.desktop"),
                     kept("tanwickdeclared", "e2e-declaring.desktop")});
    EXPECT_EQ(registering.lines(), expected);
    EXPECT_EQ(keyFileGroup(entry, "Desktop Entry")["MimeType"], "x-scheme-handler/tanwickfree;");
    std::ifstream installedIcon(desktop / "data/icons/hicolor/scalable/apps/org.tanwick.e2e.claims.svg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(installedIcon), {}), icon);
    const auto defaults = keyFileGroup(desktop / "config/mimeapps.list", "Default Applications");
    EXPECT_EQ(defaults, (std::map<std::string, std::string>{{"x-scheme-handler/tanwickchosen", "e2e-chosen.desktop"},
                                                            {"x-scheme-handler/tanwickfree", fileId}}));
  }

  e2e::ProgramProcess replacing(TANWICK_E2E_PROGRAM, {"register", app.string(), "--replace-defaults"});
  EXPECT_EQ(replacing.waitForExit(kEventSeconds), 0) << replacing.transcript();
  auto expected = refused;
  expected.insert(expected.end(),
                  {"It opens tanwickfree: URLs from now on.", "It opens tanwickchosen: URLs from now on.",
                   "It opens tanwickdeclared: URLs from now on."});
  EXPECT_EQ(replacing.lines(), expected);
  const auto defaults = keyFileGroup(desktop / "config/mimeapps.list", "Default Applications");
  EXPECT_EQ(defaults, (std::map<std::string, std::string>{{"x-scheme-handler/tanwickchosen", fileId},
                                                          {"x-scheme-handler/tanwickdeclared", fileId},
                                                          {"x-scheme-handler/tanwickfree", fileId}}));
}
