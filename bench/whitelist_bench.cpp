// Deciding one navigation against allow-lists of 100 entries, in ns per decision, with
// the one-entry list as the baseline. The compile counter shows that deciding never
// compiles a pattern: every pattern is compiled once, when its list is built; building
// a list of 100 entries (what the filter does at start-up) is timed on its own.
#include "platform/foundation/log.hpp"
#include "platform/foundation/url.hpp"
#include "webview/intent_and_navigation_filter.hpp"
#include "webview/whitelist.hpp"
#include "webview/whitelist_regular_expression.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Scheme names carry no digits: "app-" and the index spelled in letters.
std::string letters(int i) {
  std::string text;
  do {
    text += static_cast<char>('a' + i % 26);
    i /= 26;
  } while (i > 0);
  return text;
}

// A mix of the entry kinds configurations use: bare hosts (two patterns each), subdomain
// wildcards with paths, scheme-qualified hosts with ports and paths, custom schemes.
std::vector<std::string> hundredEntries() {
  std::vector<std::string> entries;
  for (int i = 0; entries.size() < 100; ++i) {
    switch (i % 4) {
      case 0: entries.push_back("host" + std::to_string(i) + ".example.com"); break;
      case 1: entries.push_back("*.site" + std::to_string(i) + ".org/docs/*"); break;
      case 2: entries.push_back("https://h" + std::to_string(i) + ".net:8443/api/v1/*"); break;
      case 3: entries.push_back("app-" + letters(i) + "://*"); break;
    }
  }
  return entries;
}

twk::Url url(const char* text) { return *twk::Url::parse(text); }

void decide(benchmark::State& state, const TWKWhitelist& list, const twk::Url& target, bool expected) {
  const auto compiledBefore = TWKRegularExpression::compiledCount();
  for (auto _ : state) {
    bool allowed = list.URLIsAllowed(target, false);
    benchmark::DoNotOptimize(allowed);
    if (allowed != expected) state.SkipWithError("unexpected decision");
  }
  state.counters["compiles"] = static_cast<double>(TWKRegularExpression::compiledCount() - compiledBefore);
}

void BM_Baseline_OneEntry(benchmark::State& state) {
  static const TWKWhitelist list({"host0.example.com"});
  decide(state, list, url("https://host0.example.com/index.html"), true);
}

void BM_Hundred_FirstEntry(benchmark::State& state) {
  static const TWKWhitelist list(hundredEntries());
  decide(state, list, url("https://host0.example.com/index.html"), true);
}

void BM_Hundred_LastEntry(benchmark::State& state) {
  static const TWKWhitelist list(hundredEntries());
  decide(state, list, url(("app-" + letters(99) + "://anything/at/all").c_str()), true);
}

void BM_Hundred_SubdomainWithPath(benchmark::State& state) {
  static const TWKWhitelist list(hundredEntries());
  decide(state, list, url("http://a.b.site97.org/docs/guide/intro.html"), true);
}

void BM_Hundred_NoMatch(benchmark::State& state) {
  static const TWKWhitelist list(hundredEntries());
  decide(state, list, url("https://nowhere.example.net/some/long/path/page.html?q=1#top"), false);
}

// The filter's whole classification: both lists are always checked.
void BM_Filter_HundredEachList(benchmark::State& state) {
  static const TWKWhitelist navigations(hundredEntries());
  static const TWKWhitelist intents({"https://*/*", "mailto:*", "tel:*"});
  const twk::Url target = url("https://nowhere.example.net/page.html");
  const auto compiledBefore = TWKRegularExpression::compiledCount();
  for (auto _ : state) {
    auto value = TWKIntentAndNavigationFilter::filterUrl(target, &intents, &navigations);
    benchmark::DoNotOptimize(value);
  }
  state.counters["compiles"] = static_cast<double>(TWKRegularExpression::compiledCount() - compiledBefore);
}

// Building the list, patterns compiled, as the filter does once from config.xml.
void BM_Build_HundredEntries(benchmark::State& state) {
  const std::vector<std::string> entries = hundredEntries();
  const auto compiledBefore = TWKRegularExpression::compiledCount();
  for (auto _ : state) {
    TWKWhitelist list(entries);
    benchmark::DoNotOptimize(list);
  }
  state.counters["compiles"] = benchmark::Counter(
      static_cast<double>(TWKRegularExpression::compiledCount() - compiledBefore), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_Baseline_OneEntry);
BENCHMARK(BM_Hundred_FirstEntry);
BENCHMARK(BM_Hundred_LastEntry);
BENCHMARK(BM_Hundred_SubdomainWithPath);
BENCHMARK(BM_Hundred_NoMatch);
BENCHMARK(BM_Filter_HundredEachList);
BENCHMARK(BM_Build_HundredEntries);

constexpr const char* kBuildBenchmark = "BM_Build_HundredEntries";

// Prints as usual and keeps each benchmark's CPU time for the ratios at the end (CPU
// time: the machine is shared, so wall time mostly measures the neighbours).
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) nanoseconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
  twk::LogCapture quiet;  // "Unlimited access..." and rejection lines are not figures
  benchmark::Initialize(&argc, argv);
  const auto compiledBefore = TWKRegularExpression::compiledCount();
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\npatterns compiled in this run (building the lists only): %llu\n",
              static_cast<unsigned long long>(TWKRegularExpression::compiledCount() - compiledBefore));
  const auto baseline = reporter.nanoseconds.find("BM_Baseline_OneEntry");
  if (baseline == reporter.nanoseconds.end() || baseline->second <= 0) return 0;
  std::printf("CPU ns per decision, decisions per second, and ratio to the one-entry list (%.1f ns):\n",
              baseline->second);
  for (const auto& [name, ns] : reporter.nanoseconds) {
    if (name == kBuildBenchmark) continue;
    std::printf("  %-32s %9.1f ns  %6.2f million/s  x%.2f\n", name.c_str(), ns, 1e3 / ns, ns / baseline->second);
  }
  if (const auto build = reporter.nanoseconds.find(kBuildBenchmark); build != reporter.nanoseconds.end())
    std::printf("building a list of 100 entries: %.1f us CPU\n", build->second / 1e3);
  return 0;
}
