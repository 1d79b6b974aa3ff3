// tanwick dev: a change of a file under www/, F5 and Ctrl+R reload the page in the same web
// view (its session storage, which a new program would not have, counts the loads).
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/tools_e2e_support.hpp"
#include "tests/e2e/program/x11_window.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kCountingScript = R"(
(function () {
  var loads = Number(sessionStorage.getItem('loads') || 0) + 1;
  sessionStorage.setItem('loads', String(loads));
  console.log('page load ' + loads);
  document.title = 'load ' + loads;
})();
)";

}  // namespace

TEST(DevCommand, AChangedFileAndTheReloadKeysReloadThePageInTheSameWebView) {
  e2e::DataFolder folder;
  fs::create_directories(folder.path());
  const std::string bundle = (folder / "app").string();
  ASSERT_EQ(e2e::runCommand({"create", bundle, "--id", "org.example.dev"}).status, 0);
  std::ofstream(folder / "app" / "www" / "js" / "app.js") << kCountingScript;

  e2e::ProgramProcess dev(TANWICK_E2E_PROGRAM, {"dev", bundle, "--data-dir", (folder / "data").string(),
                                                "--exit-when-title", "load 4", "--exit-after-seconds", "40"});
  ASSERT_TRUE(e2e::waitForLineHolding(dev, "CONSOLE LOG page load 1", 40)) << dev.transcript();
  // The console line comes with its source location.
  EXPECT_TRUE(e2e::waitForLineHolding(dev, "app://localhost/js/app.js:5:", 1)) << dev.transcript();
  std::ofstream(folder / "app" / "www" / "index.html", std::ios::app) << "<!-- changed -->\n";
  ASSERT_TRUE(e2e::waitForLineHolding(dev, "CONSOLE LOG page load 2", 20)) << dev.transcript();
  // Then the reload keys.
  auto window = e2e::X11Window::ofProcess(dev.pid(), 10);
  ASSERT_TRUE(window) << "no window";
  window->pressKey("F5");
  ASSERT_TRUE(e2e::waitForLineHolding(dev, "CONSOLE LOG page load 3", 20)) << dev.transcript();
  window->pressKey("Control+r");
  EXPECT_EQ(dev.waitForExit(40), 0) << dev.transcript();
  EXPECT_TRUE(dev.hasLine("tanwick dev: reload key; the page reloads")) << dev.transcript();
  EXPECT_TRUE(dev.hasLine("tanwick dev: index.html changed; the page reloads")) << dev.transcript();
  EXPECT_TRUE(e2e::waitForLineHolding(dev, "CONSOLE LOG page load 2", 0)) << dev.transcript();
  // Each load's lines come after a line of its own.
  auto first = dev.indexOf("tanwick dev: ---- page load 1: app://localhost/index.html ----");
  auto second = dev.indexOf("tanwick dev: ---- page load 2: app://localhost/index.html ----");
  ASSERT_TRUE(first && second) << dev.transcript();
  size_t firstConsole = 0;
  while (firstConsole < dev.lines().size() &&
         dev.lines()[firstConsole].find("CONSOLE LOG page load 1") == std::string::npos)
    ++firstConsole;
  EXPECT_LT(*first, firstConsole);
  EXPECT_LT(firstConsole, *second);
}
