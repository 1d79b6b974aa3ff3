// The native side of the bridge: decoding a batch, dispatching each command to its
// plug-in and making the answer's call of the page's callback function. The engine does
// nothing, so only our code is measured; the figure is compared with one real web
// view round trip (page post -> native evaluation -> page), measured at 360 us on
// these machines.
#include "host/command_queue.hpp"
#include "host/plugin.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/background_queue.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr double kWebViewRoundTripNanoseconds = 360'000;

class NoOpEngine : public TWKWebViewEngineProtocol {
 public:
  std::optional<TWKNavigation> loadRequest(const twk::URLRequest&) override { return std::nullopt; }
  std::optional<TWKNavigation> loadHTMLString(const std::string&, const std::optional<twk::Url>&) override {
    return std::nullopt;
  }
  void evaluateJavaScript(const std::string& javaScript, EvaluationCompletion) override {
    benchmark::DoNotOptimize(javaScript.data());
    ++evaluations;
  }
  void callJavaScript(const std::string&, Json arguments, EvaluationCompletion) override {
    benchmark::DoNotOptimize(arguments);
    ++evaluations;
  }
  std::optional<twk::Url> URL() const override { return std::nullopt; }
  bool canLoadRequest(const twk::URLRequest&) const override { return true; }
  void updateWithInfo(const Json&) override {}
  std::shared_ptr<twk::View> engineWebView() const override { return nullptr; }

  size_t evaluations = 0;
};

// Answers with its arguments, or with the bytes it was given.
class EchoPlugin : public TWKPlugin {
 public:
  EchoPlugin() : TWKPlugin("EchoPlugin") {}
  const TWKActionTable& actions() const override {
    static const auto table =
        TWKActionTable::of<EchoPlugin>({{"echo", &EchoPlugin::echo}, {"echoBytes", &EchoPlugin::echoBytes}});
    return table;
  }
  void echo(const TWKInvokedUrlCommand& command) {
    commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, command.arguments()), command.callbackId());
  }
  void echoBytes(const TWKInvokedUrlCommand& command) {
    auto bytes = command.argumentAtIndex(0, std::nullopt, TWKArgumentClass::Data);
    commandDelegate()->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsArrayBuffer(
                                            TWKCommandStatusOK, bytes ? bytes->get_binary() : Bytes()),
                                        command.callbackId());
  }
};

struct Bridge {
  Bridge() {
    host->setWebViewEngine(engine);
    auto echo = std::make_shared<EchoPlugin>();
    echo->initWithWebViewEngine(engine);
    host->registerPluginWithPluginName(echo, "Echo");
  }

  // Queues a batch text and runs it as an evaluation completion does; waits for
  // batches decoded in the background.
  void run(const std::string& batchText, size_t commands) {
    const size_t expected = engine->evaluations + commands;
    queue->enqueueCommandBatch(batchText);
    queue->executePending();
    if (engine->evaluations < expected) loop->runUntil([&] { return engine->evaluations >= expected; }, 60);
  }

  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  // The host asks the UI backend for its device facts when it is made.
  std::shared_ptr<twk::HeadlessUIBackend> ui = twk::HeadlessUIBackend::install();
  std::shared_ptr<NoOpEngine> engine = std::make_shared<NoOpEngine>();
  std::shared_ptr<TWKViewController> host = TWKViewController::create();
  std::shared_ptr<TWKCommandQueue> queue = host->commandQueue();
};

// A batch text of `count` small echo commands.
std::string batchOfEchoes(int count) {
  std::string batch = "[";
  for (int i = 0; i < count; ++i) {
    if (i) batch += ',';
    batch += "[\"Echo";
    batch += std::to_string(i);
    batch += "\",\"Echo\",\"echo\",[\"hello\",42,true]]";
  }
  batch += ']';
  return batch;
}

void BM_SmallCommand(benchmark::State& state) {
  Bridge bridge;
  const std::string batch = batchOfEchoes(1);
  for (auto _ : state) bridge.run(batch, 1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallCommand);

void BM_BatchOf1000Commands(benchmark::State& state) {
  Bridge bridge;
  const std::string batch = batchOfEchoes(1000);
  for (auto _ : state) bridge.run(batch, 1000);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BatchOf1000Commands)->Unit(benchmark::kMicrosecond);

void BM_OneMebibyteByteBuffer(benchmark::State& state) {
  Bridge bridge;
  const Bytes bytes(std::vector<std::uint8_t>(1 << 20, 0x5A));
  const std::string batch = "[[\"Bytes1\",\"Echo\",\"echoBytes\",[" + twk::arrayBufferMessage(bytes).dump() + "]]]";
  for (auto _ : state) bridge.run(batch, 1);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_OneMebibyteByteBuffer)->Unit(benchmark::kMillisecond);

// The console table, plus the small command's share of one web view round trip.
class BridgeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.benchmark_name() == "BM_SmallCommand" && run.run_type == Run::RT_Iteration) {
        smallCommandReal = run.GetAdjustedRealTime();
        smallCommandCpu = run.GetAdjustedCPUTime();
      }
    }
  }
  double smallCommandReal = 0;
  double smallCommandCpu = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BridgeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.smallCommandReal > 0) {
    // CPU time is the steadier figure when other work shares the machine.
    std::printf(
        "small command (decode + dispatch + answer encode), against one web view round trip of 360 us "
        "(goal: 2000 ns, 0.5 %%):\n  real %.0f ns = %.3f %%\n  cpu  %.0f ns = %.3f %%\n",
        reporter.smallCommandReal, 100.0 * reporter.smallCommandReal / kWebViewRoundTripNanoseconds,
        reporter.smallCommandCpu, 100.0 * reporter.smallCommandCpu / kWebViewRoundTripNanoseconds);
  }
  twk::BackgroundQueue::shared().waitUntilIdle();
  benchmark::Shutdown();
  return 0;
}
