// The memory of a whole run on a small static page: the proportional set size (PSS, so
// that the pages the processes share are counted once over all of them) summed over the
// program and every process under it (WebKit's web and network processes and their
// sandboxes), once the page has loaded and settled, for the `tanwick` program on file
// pages and on the application scheme and for a bare WebKitGTK view on the same page.
// Each figure is the median of three runs, the kinds taking turns.
#include "bench/web_bench_support.hpp"
#include "tests/e2e/program/program_process.hpp"
#include "tests/e2e/program/tools_e2e_support.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using twk::bench::kMiB;

namespace {

constexpr int kRounds = 3;
constexpr double kSettleSeconds = 2;
constexpr const char* kLoadedLine = "memory page loaded";

constexpr const char* kFileConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<widget id="org.tanwick.bench.memory" version="1.0.0">
  <content src="index.html" />
</widget>
)";

// Pages of the scheme are let through by the navigation filter.
constexpr const char* kSchemeConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<widget id="org.tanwick.bench.memory" version="1.0.0">
  <content src="index.html" />
  <feature name="IntentAndNavigationFilter">
    <param name="ios-package" value="TWKIntentAndNavigationFilter" />
    <param name="onload" value="true" />
  </feature>
  <preference name="scheme" value="app" />
</widget>
)";

// One process's proportional set size, in bytes, and its parts: anonymous memory (heaps,
// the engine's own), mapped files (libraries, fonts) and shared memory.
struct ProcessMemory {
  std::string name;
  double bytes = 0;
  double anonymous = 0;
  double files = 0;
  double shared = 0;
};

struct Snapshot {
  double total = 0;
  std::vector<ProcessMemory> processes;
  int unreadable = 0;
};

// The "Pss:" lines of /proc/<pid>/smaps_rollup; absent when the process is gone or its
// memory cannot be read.
std::optional<ProcessMemory> memoryOf(long pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  const std::map<std::string, double ProcessMemory::*> fields{{"Pss:", &ProcessMemory::bytes},
                                                              {"Pss_Anon:", &ProcessMemory::anonymous},
                                                              {"Pss_File:", &ProcessMemory::files},
                                                              {"Pss_Shmem:", &ProcessMemory::shared}};
  ProcessMemory memory;
  bool read = false;
  std::string key;
  double kib = 0;
  while (rollup >> key) {
    if (auto field = fields.find(key); field != fields.end() && rollup >> kib) {
      memory.*(field->second) = kib * 1024;
      read = read || key == "Pss:";
    }
    rollup.ignore(1 << 16, '\n');
  }
  if (!read) return std::nullopt;
  return memory;
}

// The file name of the process's program, in full (the kernel's command name stops at 15
// characters: "WebKitNetworkPr").
std::string programName(long pid) {
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
  std::string program;
  std::getline(cmdline, program, '\0');
  return fs::path(program).filename().string();
}

Snapshot snapshotOf(long root) {
  Snapshot snapshot;
  for (long pid : twk::bench::processTreeOf(root)) {
    auto memory = memoryOf(pid);
    if (!memory) {
      ++snapshot.unreadable;
      continue;
    }
    memory->name = programName(pid);
    snapshot.total += memory->bytes;
    snapshot.processes.push_back(*memory);
  }
  return snapshot;
}

// Runs the program until its page has loaded and settled, weighs its process tree, and
// ends it and waits for the whole tree to be gone, so that the next run starts alike.
std::optional<Snapshot> weigh(const std::string& program, const std::vector<std::string>& arguments) {
  e2e::ProgramProcess process(program, arguments);
  if (!e2e::waitForLineHolding(process, kLoadedLine, 60)) {
    std::fprintf(stderr, "%s did not load its page:\n%s\n", program.c_str(), process.transcript().c_str());
    return std::nullopt;
  }
  // Reads the output meanwhile, so that the program never waits on a full pipe.
  process.waitForLine("\x01", kSettleSeconds);
  Snapshot snapshot = snapshotOf(process.pid());
  const auto tree = twk::bench::processTreeOf(process.pid());
  process.sendSignal(SIGTERM);
  process.waitForExit(20);
  for (int i = 0; i < 100; ++i) {
    bool gone = true;
    for (long pid : tree) gone = gone && !fs::exists("/proc/" + std::to_string(pid));
    if (gone) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return snapshot;
}

fs::path bundleWith(const fs::path& folder, const char* config) {
  fs::create_directories(folder);
  fs::copy(TANWICK_BENCH_MEMORY_PAGE, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ofstream(folder / "config.xml") << config;
  return folder;
}

struct Kind {
  std::string label;
  std::string program;
  std::vector<std::string> arguments;
  std::vector<Snapshot> runs;
};

std::string fileURL(const fs::path& path) {
  char* url = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = url;
  g_free(url);
  return text;
}

double mebibytes(double bytes) { return bytes / kMiB; }

// The median over the runs of their anonymous memory, summed over each run's processes.
double medianAnonymous(const Kind& kind) {
  std::vector<double> sums;
  for (const auto& run : kind.runs) {
    double sum = 0;
    for (const auto& process : run.processes) sum += process.anonymous;
    sums.push_back(sum);
  }
  return twk::bench::median(sums);
}

// The run of the median total, its processes largest first.
const Snapshot& medianRun(const Kind& kind) {
  std::vector<double> totals;
  for (const auto& run : kind.runs) totals.push_back(run.total);
  const double middle = twk::bench::median(totals);
  for (const auto& run : kind.runs)
    if (run.total == middle) return run;
  return kind.runs.front();
}

void print(const Kind& kind) {
  const Snapshot& middle = medianRun(kind);
  std::printf("%-34s %7.1f MiB (runs:", kind.label.c_str(), mebibytes(middle.total));
  for (const auto& run : kind.runs) std::printf(" %.1f", mebibytes(run.total));
  std::printf(")\n");
  std::map<std::string, std::pair<int, ProcessMemory>> byName;
  for (const auto& process : middle.processes) {
    auto& [count, sum] = byName[process.name];
    ++count;
    sum.bytes += process.bytes;
    sum.anonymous += process.anonymous;
    sum.files += process.files;
    sum.shared += process.shared;
  }
  for (const auto& [name, share] : byName) {
    const auto& [count, sum] = share;
    std::printf("    %-22s %7.1f MiB in %d process%s (anonymous %.1f, files %.1f, shared %.1f)\n", name.c_str(),
                mebibytes(sum.bytes), count, count == 1 ? "" : "es", mebibytes(sum.anonymous), mebibytes(sum.files),
                mebibytes(sum.shared));
  }
  if (middle.unreadable) std::printf("    (%d processes could not be read)\n", middle.unreadable);
}

}  // namespace

int main(int, char** argv) {
  // The measured programs need the display; this one's own view stays unused.
  if (!twk::bench::startWebBackends(argv)) {
    std::fputs("GTK cannot start\n", stderr);
    return 1;
  }
  const fs::path folder = fs::temp_directory_path() / ("tanwick-memory-bench-" + std::to_string(getpid()));
  fs::remove_all(folder);
  const fs::path fileBundle = bundleWith(folder / "file", kFileConfig);
  const fs::path schemeBundle = bundleWith(folder / "scheme", kSchemeConfig);
  auto run = [&](const fs::path& bundle, const std::string& data) {
    return std::vector<std::string>{
        "run", bundle.string(), "--data-dir", (folder / data).string(), "--exit-after-seconds", "120"};
  };
  std::vector<Kind> kinds{
      {"tanwick, file pages", TANWICK_E2E_PROGRAM, run(fileBundle, "file-data"), {}},
      {"tanwick, application scheme", TANWICK_E2E_PROGRAM, run(schemeBundle, "scheme-data"), {}},
      {"bare WebKitGTK view, file page", TANWICK_BENCH_BARE_PAGE, {fileURL(fileBundle / "www" / "index.html")}, {}},
  };
  for (int round = 0; round < kRounds; ++round) {
    for (auto& kind : kinds) {
      auto snapshot = weigh(kind.program, kind.arguments);
      if (!snapshot) {
        fs::remove_all(folder);
        return 1;
      }
      kind.runs.push_back(*snapshot);
    }
  }
  fs::remove_all(folder);

  std::printf("PSS of all processes, page loaded + %.0f s, median of %d runs\n", kSettleSeconds, kRounds);
  for (const auto& kind : kinds) print(kind);
  const double bare = medianRun(kinds[2]).total;
  for (int i = 0; i < 2; ++i)
    std::printf("ratio %s / bare: %.3f (goal <= 1.05)\n", kinds[i].label.c_str(), medianRun(kinds[i]).total / bare);
  // A library's pages are shared with every other process on the machine that maps it, so
  // the files' part moves with what else runs; the anonymous part is each run's own.
  for (int i = 0; i < 2; ++i)
    std::printf("ratio %s / bare, anonymous memory only: %.3f (%.1f / %.1f MiB)\n", kinds[i].label.c_str(),
                medianAnonymous(kinds[i]) / medianAnonymous(kinds[2]), mebibytes(medianAnonymous(kinds[i])),
                mebibytes(medianAnonymous(kinds[2])));
  return 0;
}
