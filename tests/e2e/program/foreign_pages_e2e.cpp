// End-to-end tests of what pages from elsewhere can reach in the real program: frames
// of a foreign site inside the application's page, the application's page inside such a
// frame, windows those frames open, and foreign top-level pages that allow-navigation
// lets in. The foreign site is a loopback HTTP server of the test.
#include "tests/e2e/program/loopback_site.hpp"
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using e2e::DataFolder;
using e2e::reports;

namespace {

constexpr double kStartSeconds = 30;
constexpr double kEventSeconds = 15;

// A copy of a test bundle that knows where the foreign site is (www/site.js), with new
// windows allowed or not.
std::string bundleFor(const std::string& name, const DataFolder& data, const e2e::LoopbackSite& site,
                      bool allowNewWindows = true) {
  const fs::path copy = data / "bundle";
  fs::create_directories(copy);
  fs::copy(e2e::bundle(name), copy, fs::copy_options::recursive);
  std::ofstream(copy / "www" / "site.js") << "window.SITE = '" << site.origin() << "';\n";
  std::ifstream in(copy / "config.xml");
  std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::ofstream(copy / "config.xml") << config.substr(0, config.find("</widget>"))
                                     << "  <preference name=\"AllowNewWindows\" value=\""
                                     << (allowNewWindows ? "true" : "false") << "\" />\n</widget>\n";
  return copy.string();
}

// Clicks the middle of the program's window until `line` comes; false when it never does.
bool clickUntil(e2e::ProgramProcess& process, const std::string& line) {
  auto window = e2e::X11Window::ofProcess(process.pid(), kEventSeconds);
  if (!window) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    window->click(40, 40);
    if (process.waitForLine(line, 3)) return true;
  }
  return false;
}

bool anyLineContains(const e2e::ProgramProcess& process, const std::string& text) {
  return std::any_of(process.lines().begin(), process.lines().end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace

TEST(ForeignPages, FramesFromElsewhereAndTheApplicationsPageInsideThemNeverReachThePlugins) {
  e2e::LoopbackSite site({
      {"/foreign.html",
       "<!doctype html><body><script>"
       "window.webkit.messageHandlers.tanwick.postMessage("
       "  [null, 'Console', 'logLevel', ['LOG', 'E2E foreign frame reached the plug-ins']]);"
       // The application's page, framed here under a URL this page chose.
       "var inner = document.createElement('iframe');"
       "inner.src = 'app://localhost/index.html?chosen=by-the-foreign-page';"
       "var finished = false;"
       "function finish() { if (finished) return; finished = true; parent.postMessage('foreign frame done', '*'); }"
       "inner.onload = function () { setTimeout(finish, 1000); };"
       "setTimeout(finish, 8000);"
       "document.body.appendChild(inner);"
       "</script></body>"},
      // A foreign top-level page: allow-navigation gives it the plug-ins, and the program says so once.
      {"/top.html",
       "<!doctype html><body><script>"
       "var bridge = window.webkit.messageHandlers.tanwick;"
       "bridge.postMessage([null, 'Console', 'logLevel', ['LOG', 'E2E remote top page 1']]);"
       "bridge.postMessage([null, 'Console', 'logLevel', ['LOG', 'E2E remote top page 2']]);"
       "setTimeout(function () { document.title = 'e2e done'; }, 500);"
       "</script></body>"},
  });
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_ECHO_PROGRAM,
                              {"run", bundleFor("frames", data, site), "--data-dir", data.path(), "--exit-when-title",
                               "e2e done", "--exit-after-seconds", "60"});
  EXPECT_EQ(process.waitForExit(65), 0) << process.transcript();
  EXPECT_EQ(reports(process),
            (std::vector<std::string>{"foreign frame done", "remote top page 1", "remote top page 2"}))
      << process.transcript();
  EXPECT_TRUE(process.hasLine("Refused a command from a frame that is not the application's: " + site.origin() +
                              "/foreign.html"))
      << process.transcript();
  EXPECT_FALSE(anyLineContains(process, "reached the plug-ins")) << process.transcript();
  EXPECT_EQ(process.linesStartingWith("A page outside the application's bundle sends commands").size(), 1u)
      << process.transcript();
  EXPECT_TRUE(
      process.hasLine("A page outside the application's bundle sends commands, with every plug-in at its "
                      "disposal: " +
                      site.origin()))
      << process.transcript();
}

TEST(ForeignPages, AForeignFramesNewWindowNeitherReplacesThePageNorReachesThePlugins) {
  struct Case {
    bool allowNewWindows;
    std::string link;     // of the foreign frame, to a new window
    std::string refused;  // the line that says the program refused it
  };
  const Case cases[] = {
      // In place, it would load the application's page under a URL the foreign frame chose.
      {false, "app://localhost/index.html?chosen-by-the-foreign-frame",
       "Refused to load a new window in place of the page: a frame that is not the application's may have asked for "
       "it: app://localhost/index.html?chosen-by-the-foreign-frame"},
      // In a window of its own, its page would use the plug-ins.
      {true, "/popup.html", "Refused a command from a frame that is not the application's: SITE/popup.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    e2e::LoopbackSite site({
        {"/opener.html",
         "<!doctype html><style>a { position: fixed; inset: 0; display: block; }</style>"
         "<a href='" +
             c.link + "' target='_blank'>open</a>"},
        {"/popup.html",
         "<!doctype html><body><script>"
         "window.webkit.messageHandlers.tanwick.postMessage("
         "  ['Foreign1', 'Console', 'logLevel', ['LOG', 'E2E foreign window reached the plug-ins']]);"
         "</script></body>"},
    });
    std::string refused = c.refused;
    if (auto at = refused.find("SITE"); at != std::string::npos) refused.replace(at, 4, site.origin());
    DataFolder data;
    e2e::ProgramProcess process(TANWICK_E2E_ECHO_PROGRAM,
                                {"run", bundleFor("windows-foreign", data, site, c.allowNewWindows), "--data-dir",
                                 data.path(), "--exit-after-seconds", "60"});
    ASSERT_TRUE(process.waitForLine("E2E ready", kStartSeconds)) << process.transcript();
    EXPECT_TRUE(clickUntil(process, refused)) << process.transcript();
    process.sendSignal(SIGTERM);
    EXPECT_EQ(process.waitForExit(30), 0) << process.transcript();
    EXPECT_FALSE(anyLineContains(process, "reached the plug-ins")) << process.transcript();
    EXPECT_FALSE(anyLineContains(process, "E2E page replaced")) << process.transcript();
  }
}

TEST(ForeignPages, ASrcdocFrameLoadsAndReachesThePluginsAsItsParentDoesUnlessSandboxed) {
  DataFolder data;
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, {"run", e2e::bundle("srcdoc"), "--data-dir", data.path(),
                                                    "--exit-when-title", "e2e done", "--exit-after-seconds", "40"});
  EXPECT_EQ(process.waitForExit(45), 0) << process.transcript();
  EXPECT_EQ(reports(process),
            (std::vector<std::string>{"srcdoc frame reached the plug-ins", "srcdoc frame loaded srcdoc",
                                      "sandboxed frame loaded apart", "end", "DONE"}))
      << process.transcript();
  EXPECT_TRUE(process.hasLine("Refused a command from a frame that is not the application's: about:srcdoc"))
      << process.transcript();
}

TEST(ForeignPages, AForeignFrameGetsNothingOfTheContainersFilesThatTheApplicationsPageShowsAndRuns) {
  const std::string tries =
      "var base = 'twkfile://localhost/bundle/www/';"
      "function picture() { return new Promise(function (resolve) { var image = new Image();"
      "  image.onload = function () { resolve('picture shown'); };"
      "  image.onerror = function () { resolve('picture not shown'); }; image.src = base + 'picture.png'; }); }"
      "function script() { return new Promise(function (resolve) { var element = document.createElement('script');"
      "  element.onload = function () { resolve(window.probeRan ? 'script ran' : 'script loaded'); };"
      "  element.onerror = function () { resolve('script not run'); };"
      "  element.src = base + 'probe.js'; document.head.appendChild(element); }); }"
      "function fetched() { return fetch(base + 'picture.png').then(function () { return 'fetched'; },"
      "  function () { return 'not fetched'; }); }";
  e2e::LoopbackSite site({
      {"/foreign.html", "<!doctype html><head></head><body><script>" + tries +
                            "Promise.all([picture(), script(), fetched()]).then(function (results) {"
                            "  parent.postMessage('foreign ' + results.join(', '), '*'); });"
                            "</script></body>"},
  });
  struct Run {
    bool fileMode;
    // The folder the program keeps its compiled content rules in cannot be made.
    bool cacheUnwritable;
  };
  for (const Run run : {Run{false, false}, Run{true, false}, Run{false, true}}) {
    SCOPED_TRACE(testing::Message() << (run.fileMode ? "file mode" : "application scheme")
                                    << (run.cacheUnwritable ? ", no cache folder" : ""));
    const bool fileMode = run.fileMode;
    DataFolder data;
    const std::string copy = bundleFor("foreign-files", data, site);
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    const std::optional<std::string> previousCacheHome =
        cacheHome ? std::optional<std::string>(cacheHome) : std::nullopt;
    if (run.cacheUnwritable) {
      fs::create_directories(data / "cache");
      std::ofstream(data / "cache" / "tanwick") << "not a folder";
      setenv("XDG_CACHE_HOME", (data / "cache").c_str(), 1);
    }
    if (fileMode) {
      std::ifstream in(fs::path(copy) / "config.xml");
      std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      in.close();
      const std::string scheme = "  <preference name=\"scheme\" value=\"app\" />\n";
      config.erase(config.find(scheme), scheme.size());
      std::ofstream(fs::path(copy) / "config.xml") << config;
    }
    e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, {"run", copy, "--data-dir", data.path(), "--exit-when-title",
                                                      "e2e done", "--exit-after-seconds", "40"});
    EXPECT_EQ(process.waitForExit(45), 0) << process.transcript();
    EXPECT_EQ(reports(process),
              (std::vector<std::string>{"page picture shown 4x3, script ran",
                                        "foreign picture not shown, script not run, not fetched", "DONE"}))
        << process.transcript();
    if (previousCacheHome) {
      setenv("XDG_CACHE_HOME", previousCacheHome->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
  }
}
