// The file and storage services from page JavaScript over the real bridge, on a real
// WebKitGTK view, each against a baseline measured in the same run:
//   (a) TWKFile readAsArrayBuffer, readAsText and write (bytes and text) of 1, 10 and
//       50 MiB, against the page fetching the same bytes from its web folder through the
//       application scheme, and against a bare WebKitGTK file: page fetching them by
//       their file: URL; and the peak resident memory each 50 MiB transfer adds to this
//       process and to the web process, against the file's size;
//   (b) one NativeStorage putString round trip, and one getString, against the bridge's
//       bare round trip (an echo plug-in) and against the store's own put, which sets the
//       floor; and putString in bursts issued in one turn, against echo bursts;
//   (c) the page API (tanwick.storage, tanwick.files) against raw tanwick.exec of the same
//       actions, one call after the other and in bursts, with the ratio; with
//       --compare-with DIR also the page API's modules in DIR (another version's js/src,
//       loaded as ES modules into the same page), taking turns with the others.
// The parts to run may be named: `service_bench c` runs (c) alone.
// Figures are printed, never asserted. Wall-clock figures suffer when the machine is
// busy, so they are also given in CPU time: this process and the web engine's processes
// it started, together. Needs a display: without one the program runs itself again
// under xvfb-run.
#include "app/service_directory.hpp"
#include "bench/web_bench_support.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "plugins/device/native_storage.hpp"
#include "plugins/file/file_directories.hpp"
#include "plugins/file/file_plugin.hpp"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace twk::bench;

namespace {

// Pairs of size in MiB and number of measured rounds; the larger the file, the fewer the rounds.
// The memory figures are taken only at the 50 MiB entry, so removing it drops them without a
// message.
constexpr Size kSizes[] = {{1, 7}, {10, 5}, {50, 3}};

// Trips made inside one page call, whose total time is divided by this number afterwards. The
// value is also the size the page reports back, which sample() checks.
constexpr int kRoundTrips = 300;
// Trips made once per kind before measuring; their times are thrown away. Its digits replace
// kRoundTrips in the finished statement.
constexpr int kWarmUpTrips = 50;
constexpr int kTripRounds = 5;

// Every page function reports once on the "bench" channel: {ms, size} of what it
// timed, or {error}.
const char* kPage = R"(<!doctype html><title>bench</title><script src="tanwick.js"></script><script>
function report(value) { window.webkit.messageHandlers.bench.postMessage(value); }
function sizeOf(value) {
  if (typeof value === 'string') return value.length;
  if (Object.prototype.toString.call(value) === '[object ArrayBuffer]') return value.byteLength;
  return typeof value === 'number' ? value : -1;
}
function timed(work) {
  var start = performance.now();
  work().then(function (value) {
    report({ms: performance.now() - start, size: sizeOf(value)});
  }, function (error) {
    report({error: error && error.message ? error.message : JSON.stringify(error)});
  });
}
function fetched(name, kind) {
  return fetch(name, {cache: 'no-store'}).then(function (response) {
    return kind === 'text' ? response.text() : response.arrayBuffer();
  });
}
function fetchFile(name, kind) { timed(function () { return fetched(name, kind); }); }
// What the writes send, fetched once beforehand.
var payloads = {};
function preparePayload(name, kind) {
  timed(function () { return fetched(name, kind).then(function (value) { return payloads[kind] = value; }); });
}
function file(action, args) { timed(function () { return tanwick.exec.promise('File', action, args); }); }
function writeFile(url, kind) { file('write', [url, payloads[kind], 0, kind !== 'text']); }
// n calls issued in one turn, timed until the last answer.
function burst(service, action, args, n) {
  timed(function () {
    return new Promise(function (resolve, reject) {
      var left = n;
      for (var k = 0; k < n; ++k) {
        tanwick.exec(function () { if (--left === 0) resolve(n); }, reject, service, action, args);
      }
    });
  });
}
function roundTrips(service, action, args, n) {
  timed(function () {
    return new Promise(function (resolve, reject) {
      function step(k) {
        if (k === n) return resolve(n);
        tanwick.exec(function () { step(k + 1); }, reject, service, action, args);
      }
      step(0);
    });
  });
}
// The same actions raw (callbacks, and exec.promise) and through the page API. One after
// the other, the kinds take turns every SEQUENCE calls, timed together: the page's clock
// counts whole milliseconds here, and one call takes a fifth of one. Bursts (ten of n
// calls) take turns burst by burst. Both so that all kinds meet the same load. Each
// reports the kinds' time per call in us.
var SEQUENCE = 30;
var SMALL = 'twkfile://localhost/persistent/small.txt';
var kinds = {
  getString: [
    function (done, fail) { tanwick.exec(done, fail, 'NativeStorage', 'getString', ['bench.key']); },
    function () { return tanwick.exec.promise('NativeStorage', 'getString', ['bench.key']); },
    function () { return tanwick.storage.getString('bench.key'); }
  ],
  readText: [
    function (done, fail) { tanwick.exec(done, fail, 'File', 'readAsText', [SMALL, 'UTF-8', 0, -1]); },
    function () { return tanwick.exec.promise('File', 'readAsText', [SMALL, 'UTF-8', 0, -1]); },
    function () { return tanwick.files.readText('small.txt', {root: 'persistent'}); }
  ]
};
// The other version's page API, when the benchmark was given one: a fourth kind of each.
function loadOtherApi(src) {
  timed(function () {
    return import(src).then(function (other) {
      kinds.getString.push(function () { return other.storage.getString('bench.key'); });
      kinds.readText.push(function () { return other.files.readText('small.txt', {root: 'persistent'}); });
      return 0;
    });
  });
}
function viaCallbacks(call) { return new Promise(function (resolve, reject) { call(resolve, reject); }); }
function asPromise(kind, which) { return which === 0 ? viaCallbacks(kinds[kind][0]) : kinds[kind][which](); }
function sequence(kind, which, count) {
  return count === 0 ? Promise.resolve() : asPromise(kind, which).then(function () { return sequence(kind, which, count - 1); });
}
function paired(kind, n, burst) {
  var times = kinds[kind].map(function () { return 0; });
  function one(which) {
    var start = performance.now();
    var work;
    if (!burst) {
      work = sequence(kind, which, SEQUENCE);
    } else {
      var calls = [];
      for (var i = 0; i < n; i++) calls.push(asPromise(kind, which));
      work = Promise.all(calls);
    }
    return work.then(function () { times[which] += performance.now() - start; });
  }
  var rounds = burst ? 10 : Math.ceil(n / SEQUENCE);
  var chain = Promise.resolve();
  for (var r = 0; r < rounds; r++) {
    kinds[kind].forEach(function (_, which) { chain = chain.then(function () { return one(which); }); });
  }
  var calls = rounds * (burst ? n : SEQUENCE);
  chain.then(function () {
    report({ms: times[2], size: n, perCall: times.map(function (ms) { return ms * 1000 / calls; })});
  }, function (error) { report({error: error && error.message ? error.message : JSON.stringify(error)}); });
}
</script><p>bench</p>)";

// The two figures span different stretches: ms is what the page timed around its own work, cpuMs
// the processor time of the process tree over the whole call, including delivery of the statement
// and of the report.
struct Sample {
  double ms = 0;
  double cpuMs = 0;
};

// Runs one page function on `view` (a BridgeView or a BarePage); prints what went wrong
// when it failed or moved a size other than `expectedSize`.
template <typename View>
std::optional<Sample> sample(View& view, const std::string& statement, std::optional<std::uint64_t> expectedSize) {
  const double cpu = processTreeCPUSeconds();
  const std::optional<Json> figure = view.run(statement);
  // The second CPU reading is taken as soon as the answer is in, so checking and printing it are
  // not charged to the page's work.
  Sample result{0, (processTreeCPUSeconds() - cpu) * 1000};
  if (!figure || !figure->contains("ms")) {
    std::printf("    %s failed: %s\n", statement.c_str(), figure ? figure->dump().c_str() : "no answer");
    return std::nullopt;
  }
  // A report without a size becomes a JSON null, which equals no number and so counts as a
  // mismatch. For round trips the size is the trip count, since the page resolves with n and
  // sizeOf passes numbers through.
  const Json moved = figure->value("size", Json());
  if (expectedSize && moved != *expectedSize) {
    std::printf("    %s moved %s bytes, not %llu\n", statement.c_str(), moved.dump().c_str(),
                static_cast<unsigned long long>(*expectedSize));
    return std::nullopt;
  }
  result.ms = figure->at("ms").get<double>();
  return result;
}

// The peak resident memory that running the statement adds to this process and to the
// web engine's, in bytes.
std::optional<PeakGrowth> peakGrowth(BridgeView& view, const std::string& statement, std::uint64_t expectedSize) {
  // The callable tells whether the transfer succeeded and moved the expected number of bytes, so a
  // failed one is not taken for a measurement.
  return peakGrowthOf([&] { return sample(view, statement, expectedSize).has_value(); });
}

// Makes a JavaScript string literal without escaping anything, so the text must hold no single
// quote, backslash or line break. The callers pass generated file names and URLs built from them.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The name is both the printed label and the key of the operation's samples, so it must differ
// from the other names and from the baseline keys. The kind picks which fetch the operation is
// divided by.
struct Operation {
  const char* name;
  const char* kind;  // of the baseline fetch: "bytes" or "text"
  std::string statement;
};

void fileFigures(BridgeView& view, BarePage& filePage, const fs::path& documents) {
  std::printf(
      "(a) TWKFile over the bridge against fetch() of the same bytes from the web folder through the\n"
      "    application scheme, and from a bare file: page (medians; ms wall / ms CPU of this process and\n"
      "    the web engine's; time ratio to the scheme's fetch; speed as a share of the file: page's)\n");
  std::printf("    %-7s %-22s %17s %17s %15s %8s %17s %9s\n", "size", "operation", "bridge", "fetch", "ratio wall/CPU",
              "MiB/s", "file: fetch", "x file:");
  for (const auto& [mebibytes, rounds] : kSizes) {
    const std::uint64_t size = mebibytes * kMiB;
    const std::string name = "data-" + std::to_string(mebibytes) + ".bin";
    const std::string url = quoted("twkfile://localhost/persistent/" + name);
    const std::string out = quoted("twkfile://localhost/persistent/written-" + name);
    sample(view, "preparePayload(" + quoted(name) + ", 'bytes')", size);
    sample(view, "preparePayload(" + quoted(name) + ", 'text')", size);
    const std::vector<Operation> operations = {
        {"readAsArrayBuffer", "bytes", "file('readAsArrayBuffer', [" + url + ", 0, -1])"},
        {"readAsText", "text", "file('readAsText', [" + url + ", 'UTF-8', 0, -1])"},
        {"write (ArrayBuffer)", "bytes", "writeFile(" + out + ", 'bytes')"},
        {"write (text)", "text", "writeFile(" + out + ", 'text')"},
    };
    const auto baseline = [&](const std::string& kind) { return "fetchFile(" + quoted(name) + ", '" + kind + "')"; };

    if (mebibytes == 50) {
      std::printf(
          "    peak resident memory one 50 MiB transfer adds to this process, and to the web engine's\n"
          "    process that grew most (the web process), against the file's size:\n");
      const std::vector<std::pair<std::string, std::string>> transfers = {
          {"fetch() (bytes)", baseline("bytes")},    {"readAsArrayBuffer", operations[0].statement},
          {"readAsText", operations[1].statement},   {"write (ArrayBuffer)", operations[2].statement},
          {"write (text)", operations[3].statement},
      };
      for (const auto& [label, statement] : transfers) {
        if (auto growth = peakGrowth(view, statement, size)) {
          std::printf("      %-22s %8.1f MiB  %5.2f x the file", label.c_str(), growth->thisProcess / kMiB,
                      growth->thisProcess / size);
          if (growth->webEngine) {
            std::printf("   web process %8.1f MiB  %5.2f x", *growth->webEngine / kMiB, *growth->webEngine / size);
          }
          std::printf("\n");
        } else {
          std::printf("      %-22s not measured\n", label.c_str());
        }
      }
    }

    std::map<std::string, std::vector<double>> wall, cpu;
    for (int round = 0; round < rounds; ++round) {
      for (const char* kind : {"bytes", "text"}) {
        if (auto baselineSample = sample(view, baseline(kind), size)) {
          wall[kind].push_back(baselineSample->ms);
          cpu[kind].push_back(baselineSample->cpuMs);
        }
        if (auto fileSample = sample(filePage, baseline(kind), size)) {
          wall[std::string("file ") + kind].push_back(fileSample->ms);
          cpu[std::string("file ") + kind].push_back(fileSample->cpuMs);
        }
      }
      for (const auto& operation : operations) {
        if (auto operationSample = sample(view, operation.statement, size)) {
          wall[operation.name].push_back(operationSample->ms);
          cpu[operation.name].push_back(operationSample->cpuMs);
        }
      }
    }
    for (const auto& operation : operations) {
      const std::string fileKind = std::string("file ") + operation.kind;
      if (wall[operation.name].empty() || wall[operation.kind].empty() || wall[fileKind].empty()) continue;
      const double bridgeWall = median(wall[operation.name]), bridgeCPU = median(cpu[operation.name]);
      const double fetchWall = median(wall[operation.kind]), fetchCPU = median(cpu[operation.kind]);
      const double fileWall = median(wall[fileKind]), fileCPU = median(cpu[fileKind]);
      std::printf("    %3llu MiB %-22s %8.1f /%7.1f %8.1f /%7.1f %6.2f /%6.2f %8.1f %8.1f /%7.1f %9.2f\n",
                  static_cast<unsigned long long>(mebibytes), operation.name, bridgeWall, bridgeCPU, fetchWall,
                  fetchCPU, bridgeWall / fetchWall, bridgeCPU / fetchCPU, mebibytes / (bridgeWall / 1000), fileWall,
                  fileCPU, fileWall / bridgeWall);
    }
    fs::remove(documents / ("written-" + name));
  }
}

void storageFigures(BridgeView& view) {
  struct Trip {
    const char* name;
    std::string statement;
    const char* base;  // the kind its ratio is to
  };
  const auto trips = [](const std::string& service, const std::string& action, const std::string& args, int n) {
    return "roundTrips('" + service + "', '" + action + "', " + args + ", " + std::to_string(n) + ")";
  };
  static constexpr const char* kBareTrip = "Echo echo (bare round trip)";
  static constexpr const char* kBareBurst = "Echo echo, burst (per call)";
  const std::vector<Trip> kinds = {
      {kBareTrip, trips("Echo", "echo", "[1]", kRoundTrips), kBareTrip},
      {"NativeStorage putString",
       trips("NativeStorage", "putString", "['bench.key', 'a value of some 32 bytes....']", kRoundTrips), kBareTrip},
      {"NativeStorage getString", trips("NativeStorage", "getString", "['bench.key']", kRoundTrips), kBareTrip},
      {kBareBurst, "burst('Echo', 'echo', [1], " + std::to_string(kRoundTrips) + ")", kBareBurst},
      {"NativeStorage putString, burst",
       "burst('NativeStorage', 'putString', ['bench.key', 'a value of some 32 bytes....'], " +
           std::to_string(kRoundTrips) + ")",
       kBareBurst},
  };
  for (const auto& kind : kinds) {
    std::string warmUp = kind.statement;
    warmUp.replace(warmUp.rfind(std::to_string(kRoundTrips)), std::to_string(kRoundTrips).size(),
                   std::to_string(kWarmUpTrips));
    sample(view, warmUp, kWarmUpTrips);
  }
  // The floor of a put's round trip: the store's own commit of the same value into the
  // same file, with the same synchronous level, timed in the same rounds without the bridge.
  const auto store = twk::UserDefaults::standardUserDefaults();
  const auto storePut = [&] {
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kRoundTrips; ++n) {
      if (!store->setObject("a value of some 32 bytes....", "bench.key")) return -1.0;
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRoundTrips;
  };
  std::map<std::string, std::vector<double>> wall, cpu;
  std::vector<double> commits;
  for (int round = 0; round < kTripRounds; ++round) {
    for (const auto& kind : kinds) {
      if (auto trip = sample(view, kind.statement, kRoundTrips)) {
        wall[kind.name].push_back(trip->ms * 1000 / kRoundTrips);
        cpu[kind.name].push_back(trip->cpuMs * 1000 / kRoundTrips);
      }
    }
    if (const double us = storePut(); us >= 0) commits.push_back(us);
  }
  std::printf("(b) one round trip page -> plug-in -> page callback (median of %d x %d; us wall / us CPU)\n",
              kTripRounds, kRoundTrips);
  const std::string bare = kBareTrip;
  if (wall[bare].empty()) return;
  for (const auto& kind : kinds) {
    if (wall[kind.name].empty() || wall[kind.base].empty()) continue;
    std::printf("    %-31s %8.1f /%8.1f   ratio to %-9s %5.2f /%5.2f\n", kind.name, median(wall[kind.name]),
                median(cpu[kind.name]), kind.base == kBareTrip ? "the trip" : "the burst",
                median(wall[kind.name]) / median(wall[kind.base]), median(cpu[kind.name]) / median(cpu[kind.base]));
  }
  if (commits.empty()) return;
  const double commit = median(commits);
  std::printf("    %-30s %8.1f us wall (the commit alone, on this thread)\n", "store put, no bridge", commit);
  std::printf("    %-30s %8.1f us wall            ratio to the bare round trip %5.2f\n", "floor: bare trip + store put",
              median(wall[bare]) + commit, (median(wall[bare]) + commit) / median(wall[bare]));
}

void pageApiFigures(BridgeView& view, bool withOther) {
  struct Kind {
    const char* name;
    const char* action;
    bool burst;
  };
  const std::vector<Kind> kinds = {
      {"storage.getString, one after the other", "getString", false},
      {"files.readText, one after the other", "readText", false},
      {"storage.getString, bursts", "getString", true},
      {"files.readText, bursts", "readText", true},
  };
  const auto statement = [](const Kind& kind, int n) {
    return std::string("paired('") + kind.action + "', " + std::to_string(n) + ", " + (kind.burst ? "true" : "false") +
           ")";
  };
  for (const auto& kind : kinds) view.run(statement(kind, kWarmUpTrips));
  // Per call, in microseconds: [raw callbacks, raw exec.promise, page API, other page API]
  // of each round.
  const size_t columns = withOther ? 4 : 3;
  std::map<std::string, std::vector<std::vector<double>>> perCall;
  for (int round = 0; round < kTripRounds; ++round) {
    for (const auto& kind : kinds) {
      const std::optional<Json> figure = view.run(statement(kind, kRoundTrips));
      if (!figure || !figure->contains("perCall") || figure->at("perCall").size() != columns) {
        std::printf("    %s failed: %s\n", kind.name, figure ? figure->dump().c_str() : "no answer");
        continue;
      }
      auto& times = perCall[kind.name];
      times.resize(columns);
      for (size_t which = 0; which < columns; ++which) {
        times[which].push_back(figure->at("perCall").at(which).get<double>());
      }
    }
  }
  std::printf(
      "(c) the page API against raw tanwick.exec of the same action in the same run, the %s taking\n"
      "    turns every 30 calls (bursts of %d: burst by burst, ten each); median of %d rounds, us per call\n"
      "    wall; the API's ratio to raw exec.promise (what the typed layer adds) and to raw callbacks\n"
      "    (what promises add as well) should stay within 1.05\n",
      withOther ? "four" : "three", kRoundTrips, kTripRounds);
  std::printf("    %-40s %10s %10s %10s", "", "callbacks", "promise", "page API");
  if (withOther) std::printf(" %10s", "other API");
  std::printf(" %12s %12s", "API/promise", "API/callbacks");
  if (withOther) std::printf(" %12s", "other/promise");
  std::printf("\n");
  for (const auto& kind : kinds) {
    const auto& times = perCall[kind.name];
    if (times.empty()) continue;
    const double callbacks = median(times[0]), promise = median(times[1]), api = median(times[2]);
    std::printf("    %-40s %10.1f %10.1f %10.1f", kind.name, callbacks, promise, api);
    if (withOther) std::printf(" %10.1f", median(times[3]));
    std::printf(" %12.3f %12.3f", api / promise, api / callbacks);
    if (withOther) std::printf(" %12.3f", median(times[3]) / promise);
    std::printf("\n");
  }
}

// The command line: the parts to run (letters a, b, c; all when none is named) and
// --compare-with DIR.
struct Options {
  std::string parts = "abc";
  std::optional<fs::path> otherApi;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  std::string named;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--compare-with" && i + 1 < argc) {
      options.otherApi = fs::absolute(argv[++i]);
    } else if (!arg.empty() && arg.find_first_not_of("abc") == std::string::npos) {
      named += arg;
    } else {
      std::fprintf(stderr, "usage: %s [a|b|c ...] [--compare-with JS_SRC_DIR]\n", argv[0]);
      return std::nullopt;
    }
  }
  if (!named.empty()) options.parts = named;
  if (options.otherApi && !fs::exists(*options.otherApi / "index.js")) {
    std::fprintf(stderr, "%s holds no index.js of the page API\n", options.otherApi->c_str());
    return std::nullopt;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) return 2;
  if (!startWebBackends(argv)) return 1;
  const auto runs = [&](char part) { return options->parts.find(part) != std::string::npos; };

  const fs::path root = fs::temp_directory_path() / ("twk-service-bench-" + std::to_string(getpid()));
  const fs::path bundle = root / "bundle";
  const fs::path container = root / "container";
  fs::create_directories(bundle / "www");
  fs::copy_file(fs::path(TANWICK_SOURCE_DIR) / "js" / "tanwick.js", bundle / "www" / "tanwick.js");
  std::ofstream(bundle / "www" / "index.html") << kPage;
  if (options->otherApi) fs::copy(*options->otherApi, bundle / "www" / "other-api", fs::copy_options::recursive);
  // The same bytes in the web folder (fetched) and in the persistent filesystem (read).
  const auto directories = TWKFileDirectories::inContainer(container.string(), bundle.string());
  fs::create_directories(directories.documents);
  for (const auto& [mebibytes, rounds] : kSizes) {
    const std::string name = "data-" + std::to_string(mebibytes) + ".bin";
    writeLetters(bundle / "www" / name, mebibytes * kMiB);
    fs::copy_file(bundle / "www" / name, fs::path(directories.documents) / name);
  }
  std::ofstream(fs::path(directories.documents) / "small.txt") << "a small text of some 32 bytes...";
  TWKFileDirectories::setCurrent(directories);
  twk::UserDefaults::setDataRoot(container);
  twk::UserDefaults::setApplicationIdentifier("org.tanwick.bench");

  {
    // The program's service directory, as the program maps it, for the page API's checks.
    BridgeView view(bundle, {{"scheme", "app"}},
                    {{"File", std::make_shared<TWKFile>()},
                     {"NativeStorage", std::make_shared<NativeStorage>()},
                     {TWKServiceDirectory::kServiceName, std::make_shared<TWKServiceDirectory>()}});
    WebKitWebContext* fileContext = webkit_web_context_new();
    webkit_web_context_add_path_to_sandbox(fileContext, bundle.c_str(), TRUE);
    BarePage filePage(fileContext, "file://" + (bundle / "www" / "index.html").string());
    if (!waitFor([&] { return view.loaded() && filePage.loaded(); })) {
      std::puts("The pages did not load.");
      return 1;
    }
    if (options->otherApi && !sample(view, "loadOtherApi('./other-api/index.js')", 0)) {
      std::puts("The other page API did not load.");
    } else {
      if (runs('a')) fileFigures(view, filePage, directories.documents);
      if (runs('b')) storageFigures(view);
      if (runs('c')) pageApiFigures(view, options->otherApi.has_value());
    }
  }
  fs::remove_all(root);
  return 0;
}
