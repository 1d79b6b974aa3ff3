// Storage throughput: puts and gets per second on the user defaults, from one thread
// and from four, each against bare SQLite doing the same work in the same run (one
// connection behind a lock, WAL, every commit on disk); and the NativeStorage
// plug-in's actions from the page's side (queued, answered from the worker).
#include "platform/foundation/sqlite_database.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "plugins/device/native_storage.hpp"
#include "plugins/device/native_storage_recording_delegate.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 1000;

// main sets this before any benchmark runs. bare() reads it on first use, and an empty path would
// put the database in the working directory.
std::filesystem::path dataRoot;

const std::vector<std::string>& keys() {
  static const auto all = [] {
    std::vector<std::string> result;
    for (int i = 0; i < kKeys; ++i) result.push_back("key-" + std::to_string(i));
    return result;
  }();
  return all;
}

const std::string& valueText() {
  static const std::string text = "a value of some thirty-two bytes";
  return text;
}

// The baseline: what the store does for a put or a get, without the store.
class BareSqlite {
 public:
  explicit BareSqlite(const std::filesystem::path& file) : database_(file.string()) {
    database_.queryText("PRAGMA journal_mode = WAL");
    // In WAL mode FULL syncs the log at each commit. NORMAL would leave that to checkpoints, and
    // the put figures would lose the wait for the disk.
    database_.execute("PRAGMA synchronous = FULL");
    database_.execute(
        "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
        "value) WITHOUT ROWID");
    // Both statements are prepared once and reused, so no put or get pays for parsing SQL.
    replace_ = std::make_unique<twk::SqliteStatement>(
        database_.prepare("INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?1, 3, ?2)"));
    select_ = std::make_unique<twk::SqliteStatement>(database_.prepare("SELECT value FROM preferences WHERE key = ?1"));
  }

  // The lock covers bind, step and reset as one unit, because the threads share one statement and
  // could overwrite each other's bound values. No transaction is open, so each step is its own
  // commit.
  void put(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    replace_->bindText(1, key);
    replace_->bindText(2, value);
    replace_->step();
    replace_->reset();
  }

  std::string get(const std::string& key) {
    std::lock_guard lock(mutex_);
    select_->bindText(1, key);
    // A missing key gives an empty string. The text gets a string of its own before the reset,
    // which ends the life of SQLite's column memory.
    std::string value = select_->step() == 100 /* SQLITE_ROW */ ? select_->columnText(0) : std::string();
    select_->reset();
    return value;
  }

 private:
  std::mutex mutex_;
  // Declared before the statements: members are destroyed in reverse order, so both statements go
  // before the connection they were prepared on.
  twk::SqliteDatabase database_;
  std::unique_ptr<twk::SqliteStatement> replace_;
  std::unique_ptr<twk::SqliteStatement> select_;
};

BareSqlite& bare() {
  static BareSqlite instance(dataRoot / "bare.sqlite");
  return instance;
}

std::shared_ptr<twk::UserDefaults> store() {
  // The first caller opens and fills the suite while other threads wait here, so a get finds each
  // key already written. The data root has to be set by then.
  static const auto instance = [] {
    auto defaults = twk::UserDefaults::initWithSuiteName("group.bench");
    for (const auto& key : keys()) {
      if (!defaults->setObject(valueText(), key)) std::abort();  // no figure is worth anything without the store
    }
    return defaults;
  }();
  return instance;
}

void fillBare() {
  // Each benchmark thread may call this; one does the fill and the others block until it is
  // complete, so no get meets a half-filled table.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const auto& key : keys()) bare().put(key, valueText());
  });
}

void BM_Put_BareSqlite(benchmark::State& state) {
  // Spreads the threads over the keys: 7919 % 1000 is 919, so threads 0 to 3 start at keys 0, 919,
  // 838 and 757 and walk upward, wrapping at 1000.
  size_t i = state.thread_index() * 7919;
  for (auto _ : state) bare().put(keys()[i++ % kKeys], valueText());
  state.SetItemsProcessed(state.iterations());
}

void BM_Put_UserDefaults(benchmark::State& state) {
  // Fetched ahead of the loop, so opening and filling the store stay out of the timing.
  auto defaults = store();
  size_t i = state.thread_index() * 7919;
  for (auto _ : state) {
    if (!defaults->setObject(valueText(), keys()[i++ % kKeys])) state.SkipWithError("the store refused a write");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Get_BareSqlite(benchmark::State& state) {
  fillBare();
  size_t i = state.thread_index() * 7919;
  for (auto _ : state) benchmark::DoNotOptimize(bare().get(keys()[i++ % kKeys]));
  state.SetItemsProcessed(state.iterations());
}

void BM_Get_UserDefaults(benchmark::State& state) {
  auto defaults = store();
  size_t i = state.thread_index() * 7919;
  for (auto _ : state) benchmark::DoNotOptimize(defaults->stringForKey(keys()[i++ % kKeys]));
  state.SetItemsProcessed(state.iterations());
}

// The plug-in's actions as the page issues them: sent from one thread in a stream,
// each answered from the worker once done; timed until the last answer.
void runPluginActions(benchmark::State& state, const char* action, bool withValue) {
  twk::UserDefaults::setApplicationIdentifier("org.example.bench");
  auto delegate = std::make_shared<NativeStorageRecordingDelegate>();
  auto plugin = std::make_shared<NativeStorage>();
  plugin->initWithWebViewEngine(nullptr);
  plugin->setCommandDelegate(delegate);
  const auto* run = plugin->actions().find(action);
  constexpr int kBatch = 100;
  size_t i = 0;
  for (auto _ : state) {
    for (int n = 0; n < kBatch; ++n) {
      const auto& key = keys()[i++ % kKeys];
      Json arguments = withValue ? Json::array({key, valueText()}) : Json::array({key});
      (*run)(*plugin, TWKInvokedUrlCommand(std::move(arguments), "NativeStorage1", "NativeStorage", action));
    }
    delegate->waitUntilIdle();
    // The commands share one callback id, so answers are counted, not matched: any number but 100
    // marks the run as failed.
    if (delegate->takeAnswers().size() != kBatch) state.SkipWithError("an action did not answer exactly once");
  }
  // One iteration is a whole batch, so 50 iterations count as 5000 operations and the rate
  // compares with the per-call benchmarks.
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Put_NativeStorage(benchmark::State& state) { runPluginActions(state, "putString", true); }
void BM_Get_NativeStorage(benchmark::State& state) { runPluginActions(state, "getString", false); }

// Rates use wall-clock time, since CPU time would leave out waiting for the disk, the lock or a
// worker. These calls also shape the names printSummary looks up:
// BM_Put_BareSqlite/real_time/threads:1 here, but no threads part for the plug-in runs.
BENCHMARK(BM_Put_BareSqlite)->UseRealTime()->Threads(1)->Threads(4);
BENCHMARK(BM_Put_UserDefaults)->UseRealTime()->Threads(1)->Threads(4);
BENCHMARK(BM_Get_BareSqlite)->UseRealTime()->Threads(1)->Threads(4);
BENCHMARK(BM_Get_UserDefaults)->UseRealTime()->Threads(1)->Threads(4);
BENCHMARK(BM_Put_NativeStorage)->UseRealTime();
BENCHMARK(BM_Get_NativeStorage)->UseRealTime();

// Prints every run as usual and keeps its rate for the summary.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      auto rate = run.counters.find("items_per_second");
      // The counter exists because the benchmarks call SetItemsProcessed. A later run of the same
      // name replaces the earlier rate.
      if (rate != run.counters.end()) rates[run.benchmark_name()] = rate->second.value;
    }
  }
  std::map<std::string, double> rates;
};

void printSummary(const std::map<std::string, double>& rates) {
  std::printf("\nOperations per second (ratio to bare SQLite in this run):\n");
  for (const char* operation : {"Put", "Get"}) {
    for (const char* threads : {"threads:1", "threads:4"}) {
      const std::string suffix = std::string("/real_time/") + threads;
      auto bareRate = rates.find(std::string("BM_") + operation + "_BareSqlite" + suffix);
      auto storeRate = rates.find(std::string("BM_") + operation + "_UserDefaults" + suffix);
      // A benchmark filter on the command line can leave out either side, and then no ratio is
      // printed. 8000/s against 10000/s would show as 0.80.
      if (bareRate == rates.end() || storeRate == rates.end()) continue;
      std::printf("  %s, %s: user defaults %10.0f/s, bare SQLite %10.0f/s, ratio %.2f\n", operation, threads,
                  storeRate->second, bareRate->second, storeRate->second / bareRate->second);
    }
  }
  for (const char* operation : {"Put", "Get"}) {
    auto plugin = rates.find(std::string("BM_") + operation + "_NativeStorage/real_time");
    auto storeRate = rates.find(std::string("BM_") + operation + "_UserDefaults/real_time/threads:1");
    if (plugin == rates.end() || storeRate == rates.end()) continue;
    std::printf("  %s through NativeStorage actions: %10.0f/s, ratio to the store alone %.2f\n", operation,
                plugin->second, plugin->second / storeRate->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tanwick-storage-bench-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so the path is usable only after this call.
  if (!mkdtemp(pattern.data())) return 1;
  dataRoot = pattern;
  twk::UserDefaults::setDataRoot(dataRoot);

  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printSummary(reporter.rates);
  benchmark::Shutdown();

  std::error_code ignored;
  // The error_code overload does not throw, so a failed cleanup leaves the exit status alone.
  std::filesystem::remove_all(dataRoot, ignored);
  return 0;
}
