// The media service from page JavaScript over the real bridge, on a real WebKitGTK view
// and the GStreamer backend, each against a baseline measured in the same run:
//   (a) create + startPlayingAudio of a bundled WAV until the page has the "running"
//       status, against the bare round trip (an echo plug-in);
//   (b) one getCurrentPositionAudio round trip of a playing file, against the bare
//       round trip;
//   (c) the CPU load of one file playing in real time to a fake output that keeps the
//       clock (fakesink sync=true), in percent of one core, against the same time idle;
//   (d) the growth of the resident memory while a WAV recording of a live test tone runs,
//       in KB a second, through the recorder against the same GStreamer chain alone
//       (its bus read by a watch, as gst-launch does);
//   (e) many players at once: the page starts far more file players than may be live,
//       and the figures are the time until every start was answered, the threads and
//       the resident memory of the process then, and the time to release them all.
// Figures are printed, never asserted. Needs a display: without one the program runs
// itself again under xvfb-run.
#include "bench/web_bench_support.hpp"
#include "platform/gstreamer/gst_media_backend.hpp"
#include "plugins/file/file_directories.hpp"
#include "plugins/media/sound.hpp"

#include <gst/gst.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
  if (status.msgType === 9) {
    key = status.id + ' 9 ' + status.value.code;
    if (!waiting[key]) report({error: status.value.message + ' (' + status.value.code + ')'});
  }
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
function manyPlayers(n) {
  var running = 0, refused = 0, answers = [];
  for (var i = 0; i < n; ++i) {
    answers.push(new Promise(function (resolve) {
      var id = 'many' + i;
      waiting[id + ' 1 2'] = function () { running++; resolve(); };
      waiting[id + ' 9 4'] = function () { refused++; resolve(); };
    }));
    tanwick.exec(null, null, 'Media', 'startPlayingAudio', ['many' + i, 'long.wav']);
  }
  Promise.all(answers).then(function () { report({ms: 0, running: running, refused: refused}); });
}
function releasePlayers(n) {
  for (var i = 0; i < n; ++i) tanwick.exec(null, null, 'Media', 'release', ['many' + i]);
  tanwick.exec(function () { report({ms: 0}); }, null, 'Echo', 'echo', [1]);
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

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

long threadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stol(line.substr(8));
  }
  return 0;
}

// KB a second of resident growth over `seconds`, after a second of settling, while `tick` runs.
double residentGrowth(double seconds, const std::function<void()>& tick) {
  const auto settle = std::chrono::steady_clock::now();
  waitFor(
      [&] {
        tick();
        return secondsSince(settle) >= 1;
      },
      2);
  const long before = residentKilobytes();
  const auto start = std::chrono::steady_clock::now();
  waitFor(
      [&] {
        tick();
        return secondsSince(start) >= seconds;
      },
      seconds + 1);
  return (residentKilobytes() - before) / secondsSince(start);
}

void recordingMemoryFigures(const fs::path& folder) {
  constexpr double kSeconds = 20;
  twk::AudioRecorderSettings settings;
  settings.linearPCMBitDepth = 16;
  auto made = twk::mediaBackend().makeAudioRecorder((folder / "bench.wav").string(), settings);
  auto recorder = made.valueOr(nullptr);
  const std::string error = made ? std::string() : made.error();
  std::optional<bool> started;
  if (recorder) recorder->start([&](bool ok) { started = ok; });
  if (!recorder || !waitFor([&] { return started.has_value(); }, 10) || !*started) {
    std::printf("(d) the recorder did not start: %s\n", error.c_str());
    return;
  }
  recorder->setMeteringEnabled(true);
  const double throughRecorder = residentGrowth(kSeconds, [&] { recorder->updateMeters(); });
  recorder->stop();

  const std::string chain =
      "audiotestsrc is-live=true ! audioconvert ! audioresample ! "
      "audio/x-raw,format=S16LE,rate=44100,channels=1,layout=interleaved ! "
      "level post-messages=true interval=50000000 ! valve ! wavenc ! filesink location=" +
      (folder / "alone.wav").string();
  GError* parseError = nullptr;
  GstElement* alone = gst_parse_launch(chain.c_str(), &parseError);
  if (!alone) {
    std::printf("(d) the chain alone cannot be made: %s\n", parseError ? parseError->message : "");
    return;
  }
  // Read as gst-launch reads it: a watch on the main loop takes each message as it comes.
  GstBus* bus = gst_element_get_bus(alone);
  const guint watch = gst_bus_add_watch(
      bus, [](GstBus*, GstMessage*, gpointer) -> gboolean { return TRUE; }, nullptr);
  gst_element_set_state(alone, GST_STATE_PLAYING);
  const double chainAlone = residentGrowth(kSeconds, [] {});
  gst_element_set_state(alone, GST_STATE_NULL);
  g_source_remove(watch);
  gst_object_unref(bus);
  gst_object_unref(alone);
  std::printf(
      "(d) resident growth over %.0f s of a WAV recording: through the recorder %.1f KB/s, "
      "the chain alone %.1f KB/s\n",
      kSeconds, throughRecorder, chainAlone);
}

void manyPlayersFigures(BridgeView& view) {
  constexpr int kPlayers = 400;
  const long threadsBefore = threadCount();
  const long residentBefore = residentKilobytes();
  const auto start = std::chrono::steady_clock::now();
  const auto answered = view.run("manyPlayers(" + std::to_string(kPlayers) + ")");
  const double startSeconds = secondsSince(start);
  if (!answered || !answered->contains("running")) {
    std::printf("(e) the players were not all answered: %s\n", answered ? answered->dump().c_str() : "no answer");
    return;
  }
  const long threads = threadCount();
  const long resident = residentKilobytes();
  const auto releasing = std::chrono::steady_clock::now();
  view.run("releasePlayers(" + std::to_string(kPlayers) + ")");
  std::printf(
      "(e) %d players started at once: %d running, %d refused, every start answered in %.2f s; "
      "then %ld threads (%ld before) and %ld MB resident (%ld before); all released in %.3f s\n",
      kPlayers, answered->at("running").get<int>(), answered->at("refused").get<int>(), startSeconds, threads,
      threadsBefore, resident / 1024, residentBefore / 1024, secondsSince(releasing));
}

}  // namespace

int main(int, char** argv) {
  setenv("TANWICK_AUDIO_SINK", "fakesink sync=true", 0);
  setenv("TANWICK_AUDIO_SOURCE", "audiotestsrc is-live=true wave=sine volume=0.5", 0);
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

  // Before the web view, whose own memory would drown the figure.
  recordingMemoryFigures(root);
  {
    BridgeView view(bundle, Json::object(), {{"Media", std::make_shared<TWKSound>()}});
    if (!waitFor([&] { return view.loaded(); })) {
      std::puts("The page did not load.");
      return 1;
    }
    startFigures(view);
    positionFigures(view);
    cpuFigures(view);
    manyPlayersFigures(view);
  }
  fs::remove_all(root);
  return 0;
}
