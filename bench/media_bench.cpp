// The media service from page JavaScript over the real bridge, on a real WebKitGTK view
// and the GStreamer backend, each against a baseline measured in the same run:
//   (a) create + startPlayingAudio of a bundled WAV until the page has the "running"
//       status, against the bare round trip (an echo plug-in);
//   (b) one getCurrentPositionAudio round trip of a playing file, against the bare
//       round trip;
//   (c) the CPU load of one file playing in real time to a fake output that keeps the
//       clock (fakesink sync=true), in percent of one core, against the same time idle.
// Figures are printed, never asserted. Needs a display: without one the program runs
// itself again under xvfb-run.
#include "bench/web_bench_support.hpp"
#include "platform/gstreamer/gst_media_backend.hpp"
#include "plugins/file/file_directories.hpp"
#include "plugins/media/sound.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace twk::bench;

namespace {

constexpr int kStarts = 20;
constexpr int kRoundTrips = 300;
constexpr int kTripRounds = 5;
constexpr double kPlayingSeconds = 5;

// Every page function reports once on the "bench" channel: {ms} of what it timed, or {error}.
const char* kPage = R"(<!doctype html><title>bench</title><script src="tanwick.js"></script><script>
function report(value) { window.webkit.messageHandlers.bench.postMessage(value); }
var waiting = {};
tanwick.exec(function (message) {
  var status = message.status;
  var key = status.id + ' ' + status.msgType + ' ' + status.value;
  if (status.msgType === 9) report({error: status.value.message + ' (' + status.value.code + ')'});
  if (waiting[key]) { var done = waiting[key]; delete waiting[key]; done(); }
}, null, 'Media', 'messageChannel', []);
function until(id, type, value) {
  return new Promise(function (resolve) { waiting[id + ' ' + type + ' ' + value] = resolve; });
}
function startToRunning(id) {
  var start = performance.now();
  var running = until(id, 1, 2);
  tanwick.exec(null, null, 'Media', 'create', [id, 'long.wav']);
  tanwick.exec(null, null, 'Media', 'startPlayingAudio', [id, 'long.wav']);
  running.then(function () {
    var ms = performance.now() - start;
    tanwick.exec(null, null, 'Media', 'release', [id]);
    report({ms: ms});
  });
}
function startPlaying(id) {
  var running = until(id, 1, 2);
  tanwick.exec(null, null, 'Media', 'startPlayingAudio', [id, 'long.wav']);
  running.then(function () { report({ms: 0}); });
}
function stopPlaying(id) {
  var stopped = until(id, 1, 4);
  tanwick.exec(null, null, 'Media', 'stopPlayingAudio', [id]);
  stopped.then(function () { report({ms: 0}); });
}
function roundTrips(service, action, args, n) {
  var start = performance.now();
  function step(k) {
    if (k === n) return report({ms: performance.now() - start});
    tanwick.exec(function () { step(k + 1); }, function (e) { report({error: JSON.stringify(e)}); }, service, action, args);
  }
  step(0);
}
</script><p>bench</p>)";

double processCPUSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::optional<double> milliseconds(BridgeView& view, const std::string& statement) {
  const auto figure = view.run(statement);
  if (!figure || !figure->contains("ms")) {
    std::printf("    %s failed: %s\n", statement.c_str(), figure ? figure->dump().c_str() : "no answer");
    return std::nullopt;
  }
  return figure->at("ms").get<double>();
}

std::string trips(const std::string& service, const std::string& action, const std::string& args) {
  return "roundTrips('" + service + "', '" + action + "', " + args + ", " + std::to_string(kRoundTrips) + ")";
}

void startFigures(BridgeView& view) {
  std::vector<double> starts, bare;
  for (int i = 0; i < kStarts; ++i) {
    if (auto ms = milliseconds(view, "startToRunning('start" + std::to_string(i) + "')")) starts.push_back(*ms);
  }
  for (int round = 0; round < kTripRounds; ++round) {
    if (auto ms = milliseconds(view, trips("Echo", "echo", "[1]"))) bare.push_back(*ms / kRoundTrips);
  }
  if (starts.empty() || bare.empty()) return;
  std::printf(
      "(a) create + startPlayingAudio until the page has state 2 (median of %d): %.2f ms, %.1f x the bare "
      "round trip (%.3f ms)\n",
      kStarts, median(starts), median(starts) / median(bare), median(bare));
}

void positionFigures(BridgeView& view) {
  if (!milliseconds(view, "startPlaying('position')")) return;
  std::map<std::string, std::vector<double>> perTrip;
  for (int round = 0; round < kTripRounds; ++round) {
    for (const auto& [name, statement] : std::vector<std::pair<std::string, std::string>>{
             {"Echo echo (bare round trip)", trips("Echo", "echo", "[1]")},
             {"Media getCurrentPositionAudio", trips("Media", "getCurrentPositionAudio", "['position']")}}) {
      if (auto ms = milliseconds(view, statement)) perTrip[name].push_back(*ms * 1000 / kRoundTrips);
    }
  }
  milliseconds(view, "stopPlaying('position')");
  const double bare = median(perTrip["Echo echo (bare round trip)"]);
  std::printf("(b) one round trip (median of %d x %d; us wall)\n", kTripRounds, kRoundTrips);
  for (const auto& [name, values] : perTrip) {
    std::printf("    %-32s %8.1f   ratio to the bare round trip %5.2f\n", name.c_str(), median(values),
                median(values) / bare);
  }
}

void cpuFigures(BridgeView& view) {
  const auto measure = [](double seconds) {
    const double cpu = processCPUSeconds();
    const auto start = std::chrono::steady_clock::now();
    waitFor([&] { return secondsSince(start) >= seconds; }, seconds + 1);
    return (processCPUSeconds() - cpu) / secondsSince(start) * 100;
  };
  const double idle = measure(kPlayingSeconds);
  if (!milliseconds(view, "startPlaying('cpu')")) return;
  const double playing = measure(kPlayingSeconds);
  milliseconds(view, "stopPlaying('cpu')");
  std::printf(
      "(c) CPU of this process over %.0f s (percent of one core): playing one WAV %.2f %%, idle %.2f %%, "
      "the playing itself %.2f %%\n",
      kPlayingSeconds, playing, idle, playing - idle);
}

}  // namespace

int main(int, char** argv) {
  setenv("TANWICK_AUDIO_SINK", "fakesink sync=true", 0);
  if (!startWebBackends(argv)) return 1;
  twk::GstMediaBackend::install();

  const fs::path root = fs::temp_directory_path() / ("twk-media-bench-" + std::to_string(getpid()));
  const fs::path bundle = root / "bundle";
  fs::create_directories(bundle / "www");
  fs::copy_file(fs::path(TANWICK_SOURCE_DIR) / "js" / "tanwick.js", bundle / "www" / "tanwick.js");
  std::ofstream(bundle / "www" / "index.html") << kPage;
  // 30 s of a tone, long enough for every figure.
  const std::string wav = (bundle / "www" / "long.wav").string();
  if (std::system(("gst-launch-1.0 -q audiotestsrc samplesperbuffer=4410 num-buffers=300 ! "
                   "audio/x-raw,rate=44100,channels=2 ! wavenc ! filesink location=" +
                   wav + " > /dev/null 2>&1")
                      .c_str()) != 0) {
    std::puts("gst-launch-1.0 could not make the sound.");
    return 1;
  }
  TWKFileDirectories::setCurrent(TWKFileDirectories::inContainer((root / "container").string(), bundle.string()));

  {
    BridgeView view(bundle, Json::object(), {{"Media", std::make_shared<TWKSound>()}});
    if (!waitFor([&] { return view.loaded(); })) {
      std::puts("The page did not load.");
      return 1;
    }
    startFigures(view);
    positionFigures(view);
    cpuFigures(view);
  }
  fs::remove_all(root);
  return 0;
}
