// The developer's commands: how soon `tanwick dev` shows a saved change (from the file's
// save to the reloaded page's load event) against a plain reload of the same page in the
// same run (the page's own location.reload(), from the call to the load event), and how
// long `tanwick check` takes on the demo. Each figure is the median of 20.
#include "app/check_bundle.hpp"
#include "app/class_table.hpp"
#include "tests/e2e/program/program_process.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 20;

// Reloads itself kRounds times first, reporting each plain reload ("PLAIN <ms>"); after
// that every load reports its time ("LOADED <ms since 1970>").
constexpr const char* kPageScript = R"(
window.addEventListener('load', function () {
  var left = Number(sessionStorage.getItem('plainLeft') || '20');
  var asked = sessionStorage.getItem('reloadAskedAt');
  if (asked) {
    console.log('PLAIN ' + (Date.now() - Number(asked)));
    sessionStorage.removeItem('reloadAskedAt');
  }
  if (left > 0) {
    sessionStorage.setItem('plainLeft', String(left - 1));
    setTimeout(function () {
      sessionStorage.setItem('reloadAskedAt', String(Date.now()));
      location.reload();
    }, 150);
    return;
  }
  console.log('LOADED ' + Date.now());
});
)";

double nowMilliseconds() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// The number after `prefix` in the first line holding it from line `from` on.
std::optional<double> numberAfter(const e2e::ProgramProcess& process, const std::string& prefix, size_t& from) {
  const auto& lines = process.lines();
  for (; from < lines.size(); ++from) {
    const size_t at = lines[from].find(prefix);
    if (at != std::string::npos) return std::strtod(lines[from].c_str() + at + prefix.size(), nullptr);
  }
  return std::nullopt;
}

// Waits for the next such line.
std::optional<double> nextNumber(e2e::ProgramProcess& process, const std::string& prefix, size_t& from) {
  for (int i = 0; i < 300; ++i) {
    if (auto number = numberAfter(process, prefix, from)) {
      ++from;
      return number;
    }
    process.waitForLine("\x01", 0.1);
  }
  return std::nullopt;
}

struct DevRun {
  fs::path folder;
  std::unique_ptr<e2e::ProgramProcess> process;
  size_t plainLine = 0;
  size_t loadedLine = 0;

  DevRun() : folder(fs::temp_directory_path() / ("tanwick-dev-bench-" + std::to_string(getpid()))) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string bundle = (folder / "app").string();
    e2e::ProgramProcess create(TANWICK_BENCH_PROGRAM, {"create", bundle, "--id", "org.example.bench"});
    create.waitForExit(30);
    std::ofstream(folder / "app" / "www" / "js" / "app.js") << kPageScript;
    process = std::make_unique<e2e::ProgramProcess>(
        TANWICK_BENCH_PROGRAM, std::vector<std::string>{"dev", bundle, "--data-dir", (folder / "data").string(),
                                                        "--exit-after-seconds", "300"});
  }
  ~DevRun() {
    process.reset();
    fs::remove_all(folder);
  }
};

DevRun& devRun() {
  static DevRun run;
  return run;
}

void BM_PlainReload(benchmark::State& state) {
  auto& run = devRun();
  for (auto _ : state) {
    auto milliseconds = nextNumber(*run.process, "CONSOLE LOG PLAIN ", run.plainLine);
    if (!milliseconds) {
      state.SkipWithError("the page did not reload itself");
      return;
    }
    state.SetIterationTime(*milliseconds / 1000);
  }
}
BENCHMARK(BM_PlainReload)
    ->Iterations(1)
    ->Repetitions(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true);

void BM_ReloadAfterSave(benchmark::State& state) {
  auto& run = devRun();
  // The load after the plain reloads: the page is there and still.
  if (run.loadedLine == 0 && !nextNumber(*run.process, "CONSOLE LOG LOADED ", run.loadedLine)) {
    state.SkipWithError("the page never loaded");
    return;
  }
  for (auto _ : state) {
    const double saved = nowMilliseconds();
    std::ofstream(run.folder / "app" / "www" / "index.html", std::ios::app) << "<!-- saved -->\n";
    auto loaded = nextNumber(*run.process, "CONSOLE LOG LOADED ", run.loadedLine);
    if (!loaded) {
      state.SkipWithError("the page did not reload after the save");
      return;
    }
    state.SetIterationTime((*loaded - saved) / 1000);
  }
}
BENCHMARK(BM_ReloadAfterSave)
    ->Iterations(1)
    ->Repetitions(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true);

void BM_CheckDemo(benchmark::State& state) {
  const auto classes = tanwickClassNames();
  for (auto _ : state) benchmark::DoNotOptimize(checkBundle(TANWICK_BENCH_DEMO, classes));
}
BENCHMARK(BM_CheckDemo)->Repetitions(kRounds)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
