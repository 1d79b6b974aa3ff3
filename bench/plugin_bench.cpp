// Plug-ins from outside: one call into a module's class against the same call into the
// same class built in (the ratio; the goal is 1.00 within noise, as both are the same code
// behind the same virtual calls), and what loading ten modules adds to the start-up.
#include "app/plugin_modules.hpp"
#include "bench/plugin_module/bench_echo.hpp"
#include "host/testing/test_host.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const fs::path kModules = TWK_BENCH_PLUGIN_MODULES;
constexpr int kModuleCount = 10;

// One host with both services, on one run loop.
struct EchoHost {
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  TWKTestHost host;

  void add(const std::shared_ptr<TWKPlugin>& plugin, const std::string& service) {
    plugin->initWithWebViewEngine(host.engine());
    host.viewController()->registerPluginWithPluginName(plugin, service);
  }
  double nanosecondsPerCall(const std::string& service, int calls) {
    const Json entry = Json::array({"cb", service, "echo", Json::array({"hello", 42})});
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
      host.send(entry);
      loop->runUntilIdle();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / calls;
  }
};

// Both calls in one run, in rounds that take turns at going first, so that the machine's
// drift and the host's growing record fall on both alike.
void BM_ModuleCallAgainstBuiltInCall(benchmark::State& state) {
  twk::HeadlessUIBackend::install();
  twk::LogCapture quiet;
  TWKPluginClassTable table;
  loadPluginModulesFrom((kModules / "one").string(), "", {}, table);
  EchoHost host;
  host.add(std::make_shared<BenchEcho>(), "BuiltIn");
  host.add(table.create("BenchModule0"), "Module");
  constexpr int kCalls = 2000;
  double builtInTotal = 0;
  double moduleTotal = 0;
  bool builtInFirst = true;
  for (auto _ : state) {
    if (builtInFirst) builtInTotal += host.nanosecondsPerCall("BuiltIn", kCalls);
    moduleTotal += host.nanosecondsPerCall("Module", kCalls);
    if (!builtInFirst) builtInTotal += host.nanosecondsPerCall("BuiltIn", kCalls);
    builtInFirst = !builtInFirst;
  }
  state.counters["built_in_ns"] = builtInTotal / state.iterations();
  state.counters["module_ns"] = moduleTotal / state.iterations();
  state.counters["ratio"] = moduleTotal / builtInTotal;
}
BENCHMARK(BM_ModuleCallAgainstBuiltInCall)->Iterations(20)->Unit(benchmark::kMillisecond);

// The start-up's module loading: ten modules, copied afresh each time so that the system
// loader maps each anew (a module already mapped would only be counted again), against an
// empty plug-in folder.
void BM_LoadTenModules(benchmark::State& state) {
  twk::LogCapture quiet;
  const bool withModules = state.range(0) != 0;
  const fs::path folder = fs::temp_directory_path() / ("twk-plugin-bench-" + std::to_string(::getpid()));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (withModules)
      for (int i = 0; i < kModuleCount; ++i)
        fs::copy_file(kModules / ("bench_module_" + std::to_string(i) + ".so"),
                      folder / ("r" + std::to_string(round) + "_" + std::to_string(i) + ".so"));
    ++round;
    TWKPluginClassTable table;
    state.ResumeTiming();
    loadPluginModulesFrom(folder.string(), "", {}, table);
    benchmark::DoNotOptimize(table.contains("BenchModule9"));
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadTenModules)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
