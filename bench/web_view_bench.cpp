// The bridge on a real WebKitGTK view, against bare WebKitGTK measured in the same run:
//   (a) one command's round trip page -> plug-in -> callback in the page, against
//   (b) the bare round trip (the page posts a message, native code evaluates one
//       statement back), and the ratio a/b; also (b') the bare round trip whose
//       evaluation returns its result, as the bridge's does;
//   (c) the throughput of 10,000 commands issued without waiting;
//   (e) and (f): the floor of any transport through a web-process extension, a bare
//       round trip and a bare burst through a minimal extension (bench/bare_extension);
//   (h) the same extension's round trip over a socket pair of its own instead of WebKit's
//       user messages: the floor of a transport that spares WebKit's IPC threads;
//   (d) process start to page-did-load, against a bare WebKitGTK program loading the
//       same page (both are this program started again in a start-up mode);
//   (g) a 10 MiB text argument to a plug-in, against the bare post of the same text
//       answered by a short evaluation, and a 10 MiB text answer to the page, against the
//       bare evaluation of a statement holding the same text (alone: --texts).
// Figures are printed, never asserted. Wall-clock figures suffer when the machine is
// busy, so the round trips are also given in CPU time: this process and the web engine's
// processes it started, together. Needs a display: without one the program runs itself
// again under xvfb-run.
#include "bench/web_bench_support.hpp"

#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace fs = std::filesystem;
using namespace twk::bench;

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kWarmUp = 200;
constexpr int kRounds = 5;
constexpr int kFlood = 10000;
constexpr int kProfileCalls = 5000;
constexpr int kLongText = 10 * 1024 * 1024;
constexpr int kLongTextCalls = 5;

// The page scripts: `runRoundTrips(n)` reports the milliseconds of n sequential round
// trips; `flood(n)` the milliseconds until n commands issued at once are all answered.
const char* kBridgePage = R"(<!doctype html><title>bench</title><script src="tanwick.js"></script><script>
function report(value) { window.webkit.messageHandlers.bench.postMessage(value); }
function runRoundTrips(n) {
  var start = performance.now();
  function step(k) {
    if (k === n) { report(performance.now() - start); return; }
    tanwick.exec(function () { step(k + 1); }, null, 'Echo', 'echo', [k]);
  }
  step(0);
}
// Microseconds per call of each piece the page half adds to a round trip, timed in the
// page: the command's JSON text, one post through the bridge (page script, native peer,
// hand-over to the web process's IPC; the commands ask for no answer), one answer
// statement's work in the page (for an identifier nobody waits for).
function profilePageHalf(n) {
  var exec = tanwick.require('tanwick/exec');
  var handler = window.webkit.messageHandlers.tanwick;
  var command = ['Echo1234567890', 'Echo', 'echo', [1]];
  var silent = ['INVALID', 'Echo', 'echo', [1]];
  var figures = {};
  function time(name, step) {
    var start = performance.now();
    for (var i = 0; i < n; i++) step(i);
    figures[name] = (performance.now() - start) * 1000 / n;
  }
  time('stringify', function () { JSON.stringify(command); });
  time('post', function () { handler.postMessage(silent); });
  time('nativeCallback', function () { exec.nativeCallback('Unknown1', 1, [1], 0, 0); });
  report(figures);
}
// n sequential commands each carrying a text of `length` characters (answered with its
// length), or each answered with such a text.
function longTexts(n, length, answers) {
  var text = 'x'.repeat(length), start = performance.now();
  function step(k) {
    if (k === n) { report(performance.now() - start); return; }
    var next = function (answer) {
      if (answer !== length && answer.length !== length) { report({error: 'the answer ' + answer}); return; }
      step(k + 1);
    };
    if (answers) tanwick.exec(next, null, 'Echo', 'text', [length]);
    else tanwick.exec(next, null, 'Echo', 'measure', [text]);
  }
  step(0);
}
function flood(n) {
  var answered = 0, start = performance.now();
  for (var i = 0; i < n; i++) {
    tanwick.exec(function () { if (++answered === n) report(performance.now() - start); }, null, 'Echo', 'echo', [i]);
  }
}
</script><p>bench</p>)";

const char* kBarePage = R"(<!doctype html><title>bench</title><script>
var target = 0, start = 0;
function bareReply(k) {
  if (k === target) { window.webkit.messageHandlers.bare.postMessage({ms: performance.now() - start}); return; }
  window.webkit.messageHandlers.bare.postMessage(k + 1);
}
function runRoundTrips(n) { target = n; start = performance.now(); window.webkit.messageHandlers.bare.postMessage(0); }
var acked = 0, floodTarget = 0, floodStart = 0;
function bareAck() {
  if (++acked === floodTarget) window.webkit.messageHandlers.bare.postMessage({ms: performance.now() - floodStart});
}
function bareFlood(n) {
  acked = 0; floodTarget = n; floodStart = performance.now();
  for (var i = 0; i < n; i++) window.webkit.messageHandlers.flood.postMessage(i);
}
var longText = '', textsLeft = 0, textsStart = 0, textAnswers = false;
function bareText(text) {
  if (text !== undefined && text.length !== longText.length) return;
  if (textsLeft-- === 0) { window.webkit.messageHandlers.bare.postMessage({ms: performance.now() - textsStart}); return; }
  if (textAnswers) window.webkit.messageHandlers.longAnswer.postMessage(longText.length);
  else window.webkit.messageHandlers.longArgument.postMessage(longText);
}
function bareLongTexts(n, length, answers) {
  longText = 'x'.repeat(length); textsLeft = n; textAnswers = answers; textsStart = performance.now(); bareText();
}
function profilePost(n) {
  var sink = window.webkit.messageHandlers.sink, start = performance.now();
  for (var i = 0; i < n; i++) sink.postMessage(['INVALID', 'Echo', 'echo', [1]]);
  window.webkit.messageHandlers.bare.postMessage({ms: (performance.now() - start) * 1000 / n});
}
</script><p>bench</p>)";

// The page of the bare extension: bareNative(channel, number) is the extension's.
const char* kBareExtensionPage = R"(<!doctype html><title>bench</title><script>
var target = 0, start = 0, via = 'bare';
function bareReply(k) {
  if (k === target) { bareNative('report', performance.now() - start); return; }
  bareNative(via, k + 1);
}
function runRoundTrips(n) { via = 'bare'; target = n; start = performance.now(); bareNative('bare', 0); }
function runChannelTrips(n) { via = 'channel'; target = n; start = performance.now(); bareNative('channel', 0); }
var acked = 0, floodTarget = 0, floodStart = 0;
function bareAck() { if (++acked === floodTarget) bareNative('report', performance.now() - floodStart); }
function bareFlood(n) {
  acked = 0; floodTarget = n; floodStart = performance.now();
  for (var i = 0; i < n; i++) bareNative('flood', i);
}
</script><p>bench</p>)";

void unrefResult(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value) g_object_unref(value);
}

// Bare WebKitGTK: a message handler that answers each number k with bareReply(k).
struct BareView {
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  std::optional<double> reported;
  bool loaded = false;

  // With `withResult`, each evaluation asks for the statement's result, as the bridge
  // does to fetch commands the page queued meanwhile.
  bool withResult = false;

  explicit BareView(const std::string& url, bool wantsResults = false) : withResult(wantsResults) {
    view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(content, "script-message-received::bare",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, BareView* self) {
                       if (jsc_value_is_number(value)) {
                         const std::string reply = "bareReply(" + std::to_string(jsc_value_to_int32(value)) + ")";
                         webkit_web_view_evaluate_javascript(self->view, reply.c_str(), -1, nullptr, nullptr, nullptr,
                                                             self->withResult ? unrefResult : nullptr, nullptr);
                       } else {
                         JSCValue* ms = jsc_value_object_get_property(value, "ms");
                         self->reported = jsc_value_to_double(ms);
                         g_object_unref(ms);
                       }
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler(content, "bare", nullptr);
    // Each message on "flood" is answered with one evaluation of bareAck(k).
    g_signal_connect(content, "script-message-received::flood",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, BareView* self) {
                       const std::string ack = "bareAck(" + std::to_string(jsc_value_to_int32(value)) + ")";
                       webkit_web_view_evaluate_javascript(self->view, ack.c_str(), -1, nullptr, nullptr, nullptr,
                                                           self->withResult ? unrefResult : nullptr, nullptr);
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler(content, "flood", nullptr);
    // A long text posted, answered with a short evaluation; a length, answered with the
    // evaluation of a statement holding a text that long.
    g_signal_connect(content, "script-message-received::longArgument",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, BareView* self) {
                       webkit_web_view_evaluate_javascript(self->view, "bareText()", -1, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr);
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler(content, "longArgument", nullptr);
    g_signal_connect(
        content, "script-message-received::longAnswer",
        G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, BareView* self) {
          const std::string statement =
              "bareText(\"" + std::string(static_cast<std::size_t>(jsc_value_to_int32(value)), 'x') + "\")";
          webkit_web_view_evaluate_javascript(self->view, statement.c_str(), static_cast<gssize>(statement.size()),
                                              nullptr, nullptr, nullptr, nullptr, nullptr);
        }),
        this);
    webkit_user_content_manager_register_script_message_handler(content, "longAnswer", nullptr);
    // Messages nobody listens to: what posting alone costs the page.
    webkit_user_content_manager_register_script_message_handler(content, "sink", nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, BareView* self) {
                       if (event == WEBKIT_LOAD_FINISHED) self->loaded = true;
                     }),
                     this);
    window = windowFor(GTK_WIDGET(view));
    webkit_web_view_load_uri(view, url.c_str());
  }
  ~BareView() {
    g_signal_handlers_disconnect_by_data(view, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view), this);
    gtk_window_destroy(window);
  }
  // Milliseconds until n numbers posted at once have each been answered by an evaluation.
  double flood(int n) {
    reported.reset();
    webkit_web_view_evaluate_javascript(view, ("bareFlood(" + std::to_string(n) + ")").c_str(), -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    waitFor([&] { return reported.has_value(); });
    return reported.value_or(0);
  }
  // Microseconds the page spends on one post of a command on a bare handler.
  double postCost(int n) {
    reported.reset();
    webkit_web_view_evaluate_javascript(view, ("profilePost(" + std::to_string(n) + ")").c_str(), -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    waitFor([&] { return reported.has_value(); });
    return reported.value_or(0);
  }
  double roundTrips(int n) {
    reported.reset();
    webkit_web_view_evaluate_javascript(view, ("runRoundTrips(" + std::to_string(n) + ")").c_str(), -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    waitFor([&] { return reported.has_value(); });
    return reported.value_or(0);
  }
  double longTexts(int n, int length, bool answers) {
    reported.reset();
    const std::string statement = "bareLongTexts(" + std::to_string(n) + ", " + std::to_string(length) + ", " +
                                  (answers ? "true" : "false") + ")";
    webkit_web_view_evaluate_javascript(view, statement.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    waitFor([&] { return reported.has_value(); });
    return reported.value_or(0);
  }
};

// Bare extension round trips: the view answers each number k of the page with a user
// message that makes the extension call bareReply(k); the numbers of a burst that arrive
// in one turn of the main loop are answered together, in one message.
struct BareExtensionView {
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  std::optional<double> reported;
  bool loaded = false;
  std::vector<double> acks;
  int channel = -1;
  guint channelSource = 0;

  explicit BareExtensionView(const std::string& url) {
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_web_process_extensions_directory(context, TANWICK_BENCH_BARE_EXTENSION_DIR);
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    g_object_unref(context);
    g_signal_connect(view, "user-message-received", G_CALLBACK(received), this);
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, BareExtensionView* self) {
                       if (event == WEBKIT_LOAD_FINISHED) self->loaded = true;
                     }),
                     this);
    window = windowFor(GTK_WIDGET(view));
    webkit_web_view_load_uri(view, url.c_str());
  }
  // Hands the page's extension one end of a socket pair of our own; each number it writes
  // is written back at once, from this process's main loop.
  void openChannel() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
    channel = ends[0];
    g_autoptr(GUnixFDList) fds = g_unix_fd_list_new_from_array(&ends[1], 1);
    webkit_web_view_send_message_to_page(
        view, webkit_user_message_new_with_fd_list("channel", g_variant_new_double(0), fds), nullptr, nullptr, nullptr);
    channelSource = g_unix_fd_add(
        channel, G_IO_IN,
        +[](int fd, GIOCondition, gpointer) -> gboolean {
          double number = 0;
          if (read(fd, &number, sizeof number) != sizeof number) return G_SOURCE_REMOVE;
          return write(fd, &number, sizeof number) == sizeof number ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        nullptr);
  }
  double channelTrips(int n) { return run("runChannelTrips(" + std::to_string(n) + ")"); }
  ~BareExtensionView() {
    if (channelSource) g_source_remove(channelSource);
    if (channel >= 0) close(channel);
    g_signal_handlers_disconnect_by_data(view, this);
    gtk_window_destroy(window);
  }

  static gboolean received(WebKitWebView* view, WebKitUserMessage* message, BareExtensionView* self) {
    const std::string name = webkit_user_message_get_name(message);
    const double number = g_variant_get_double(webkit_user_message_get_parameters(message));
    if (name == "bare") {
      webkit_web_view_send_message_to_page(view, webkit_user_message_new("reply", g_variant_new_double(number)),
                                           nullptr, nullptr, nullptr);
    } else if (name == "flood") {
      if (self->acks.empty()) {
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            +[](gpointer data) {
              auto* view = static_cast<BareExtensionView*>(data);
              GVariant* numbers = g_variant_new_fixed_array(G_VARIANT_TYPE_DOUBLE, view->acks.data(), view->acks.size(),
                                                            sizeof(double));
              view->acks.clear();
              webkit_web_view_send_message_to_page(view->view, webkit_user_message_new("acks", numbers), nullptr,
                                                   nullptr, nullptr);
              return G_SOURCE_REMOVE;
            },
            self, nullptr);
      }
      self->acks.push_back(number);
    } else {
      self->reported = number;
    }
    return TRUE;
  }
  double run(const std::string& statement) {
    reported.reset();
    webkit_web_view_evaluate_javascript(view, statement.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    waitFor([&] { return reported.has_value(); });
    return reported.value_or(0);
  }
  double roundTrips(int n) { return run("runRoundTrips(" + std::to_string(n) + ")"); }
  double flood(int n) { return run("bareFlood(" + std::to_string(n) + ")"); }
};

// The milliseconds a page script of the bridge view reports.
double reportedMilliseconds(BridgeView& view, const std::string& statement) {
  auto figure = view.run(statement);
  return figure && figure->is_number() ? figure->get<double>() : 0;
}

// Per-item figures of repeated runs: wall microseconds as the page measured them, and the
// CPU microseconds of this process and the web engine's, both divided by `items`.
struct Timings {
  std::vector<double> wall, cpu;

  void measure(int items, const std::function<double()>& runReturningMilliseconds) {
    const double cpuBefore = processTreeCPUSeconds();
    wall.push_back(runReturningMilliseconds() * 1000 / items);
    cpu.push_back((processTreeCPUSeconds() - cpuBefore) * 1e6 / items);
  }
};

// Runs this program again as `--start-up KIND BUNDLE` and returns the seconds from its
// start until it ended, which it does the moment its page has loaded.
double secondsToLoadInNewProcess(const char* self, const char* kind, const fs::path& bundle) {
  const std::string bundleText = bundle.string();
  const char* args[] = {self, "--start-up", kind, bundleText.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, self, nullptr, nullptr, const_cast<char* const*>(args), environ) != 0) return 0;
  int status = 0;
  waitpid(child, &status, 0);
  return secondsSince(start);
}

// The child of (d): shows the bundle's page the way KIND says and ends once it loaded,
// without tearing anything down.
int startUpAndLoad(const std::string& kind, const fs::path& bundle) {
  const std::string pageURL = twk::Url::fileURLWithPath((bundle / "www" / "index.html").string()).absoluteString();
  if (kind == "bare") {
    auto* bare = new BareView(pageURL);
    waitFor([&] { return bare->loaded; });
  } else {
    auto* bridge = new BridgeView(bundle, kind == "scheme" ? Json{{"scheme", "app"}} : Json::object());
    waitFor([&] { return bridge->loaded(); });
  }
  std::fflush(nullptr);
  _exit(0);
}

// (g): each long text's figures, alternating rounds of ours and the bare view's.
void longTextFigures(BridgeView& bridge, BareView& bare) {
  for (const bool answers : {false, true}) {
    Timings texts, bareTexts;
    const std::string statement = "longTexts(" + std::to_string(kLongTextCalls) + ", " + std::to_string(kLongText) +
                                  ", " + (answers ? "true" : "false") + ")";
    for (int round = 0; round < kRounds; ++round) {
      texts.measure(kLongTextCalls, [&] { return reportedMilliseconds(bridge, statement); });
      bareTexts.measure(kLongTextCalls, [&] { return bare.longTexts(kLongTextCalls, kLongText, answers); });
    }
    const double ours = median(texts.wall), theirs = median(bareTexts.wall);
    std::printf(
        "(g) a 10 MiB text %s: %.1f ms wall, %.1f ms CPU each; bare %s: %.1f ms wall, %.1f ms CPU\n"
        "    speed ratio bare time / ours: %.3f wall, %.3f CPU (goal >= 0.90)\n",
        answers ? "answer to the page" : "argument to a plug-in", ours / 1000, median(texts.cpu) / 1000,
        answers ? "evaluation of a statement holding it" : "post answered by a short evaluation", theirs / 1000,
        median(bareTexts.cpu) / 1000, theirs / ours, median(bareTexts.cpu) / median(texts.cpu));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!startWebBackends(argv)) return 1;
  if (argc == 4 && std::string(argv[1]) == "--start-up") return startUpAndLoad(argv[2], argv[3]);

  const fs::path bundle = fs::temp_directory_path() / ("twk-web-bench-" + std::to_string(getpid()));
  fs::create_directories(bundle / "www");
  fs::copy_file(fs::path(TANWICK_SOURCE_DIR) / "js" / "tanwick.js", bundle / "www" / "tanwick.js");
  std::ofstream(bundle / "www" / "index.html") << kBridgePage;
  std::ofstream(bundle / "www" / "bare.html") << kBarePage;
  std::ofstream(bundle / "www" / "bare-extension.html") << kBareExtensionPage;
  const std::string bareURL = twk::Url::fileURLWithPath((bundle / "www" / "bare.html").string()).absoluteString();
  const std::string bareExtensionURL =
      twk::Url::fileURLWithPath((bundle / "www" / "bare-extension.html").string()).absoluteString();

  // Only (g), when working on the long texts: the other figures take minutes.
  if (argc == 2 && std::string(argv[1]) == "--texts") {
    BridgeView bridge(bundle, {{"scheme", "app"}});
    BareView bare(bareURL);
    waitFor([&] { return bridge.loaded() && bare.loaded; });
    longTextFigures(bridge, bare);
    fs::remove_all(bundle);
    return 0;
  }

  // (a), (b) and (e): alternating rounds in the same run, medians.
  {
    BridgeView bridge(bundle, {{"scheme", "app"}});
    BareView bare(bareURL);
    BareView bareWithResult(bareURL, true);
    BareExtensionView bareExtension(bareExtensionURL);
    waitFor([&] { return bridge.loaded() && bare.loaded && bareWithResult.loaded && bareExtension.loaded; });
    reportedMilliseconds(bridge, "runRoundTrips(" + std::to_string(kWarmUp) + ")");
    bare.roundTrips(kWarmUp);
    bareWithResult.roundTrips(kWarmUp);
    bareExtension.roundTrips(kWarmUp);
    bareExtension.openChannel();
    bareExtension.channelTrips(kWarmUp);
    Timings bridgeTrips, bareTrips, resultTrips, extensionTrips, channelTrips;
    const std::string roundTrips = "runRoundTrips(" + std::to_string(kRoundTrips) + ")";
    for (int round = 0; round < kRounds; ++round) {
      bridgeTrips.measure(kRoundTrips, [&] { return reportedMilliseconds(bridge, roundTrips); });
      bareTrips.measure(kRoundTrips, [&] { return bare.roundTrips(kRoundTrips); });
      resultTrips.measure(kRoundTrips, [&] { return bareWithResult.roundTrips(kRoundTrips); });
      extensionTrips.measure(kRoundTrips, [&] { return bareExtension.roundTrips(kRoundTrips); });
      channelTrips.measure(kRoundTrips, [&] { return bareExtension.channelTrips(kRoundTrips); });
    }
    const double a = median(bridgeTrips.wall), b = median(bareTrips.wall);
    const double aCPU = median(bridgeTrips.cpu), bCPU = median(bareTrips.cpu);
    std::printf(
        "(a) bridge round trip page -> plug-in -> page callback: %8.1f us wall, %8.1f us CPU (median of %d x %d)\n", a,
        aCPU, kRounds, kRoundTrips);
    std::printf("(b) bare WebKitGTK round trip (post -> evaluate back):  %8.1f us wall, %8.1f us CPU\n", b, bCPU);
    std::printf("    ratio a/b: %.3f wall, %.3f CPU (goal <= 1.00)\n", a / b, aCPU / bCPU);
    const double r = median(resultTrips.wall), rCPU = median(resultTrips.cpu);
    std::printf("(b') bare round trip whose evaluation returns its result: %8.1f us wall, %8.1f us CPU\n", r, rCPU);
    std::printf("    ratio a/b': %.3f wall, %.3f CPU\n", a / r, aCPU / rCPU);
    const double e = median(extensionTrips.wall), eCPU = median(extensionTrips.cpu);
    std::printf(
        "(e) bare extension round trip (native call -> user message -> user message back -> JSC call): %8.1f us "
        "wall, %8.1f us CPU\n    ratio a/e: %.3f wall, %.3f CPU; e/b: %.3f wall, %.3f CPU\n",
        e, eCPU, a / e, aCPU / eCPU, e / b, eCPU / bCPU);

    const double h = median(channelTrips.wall), hCPU = median(channelTrips.cpu);
    std::printf(
        "(h) bare extension over a socket pair of its own (native call -> write -> written back -> JSC call): "
        "%8.1f us wall, %8.1f us CPU\n    ratio h/b: %.3f wall, %.3f CPU; h/e: %.3f wall\n",
        h, hCPU, h / b, hCPU / bCPU, h / e);

    // Where the page's share of a round trip goes, timed inside the page.
    const auto page = bridge.run("profilePageHalf(" + std::to_string(kProfileCalls) + ")");
    if (page && page->is_object()) {
      const double barePost = bare.postCost(kProfileCalls);
      std::printf(
          "(p) page half, us per call (page's clock, %d calls): command JSON text %.2f; post through the bridge "
          "%.2f, against a bare handler's post %.2f (ratio %.2f); answer statement in the page %.2f\n",
          kProfileCalls, page->value("stringify", 0.0), page->value("post", 0.0), barePost,
          page->value("post", 0.0) / barePost, page->value("nativeCallback", 0.0));
    }

    // (c)
    Timings floods, bareFloods, extensionFloods;
    for (int round = 0; round < kRounds; ++round) {
      floods.measure(kFlood, [&] { return reportedMilliseconds(bridge, "flood(" + std::to_string(kFlood) + ")"); });
      bareFloods.measure(kFlood, [&] { return bareWithResult.flood(kFlood); });
      extensionFloods.measure(kFlood, [&] { return bareExtension.flood(kFlood); });
    }
    const double perCommandUs = median(floods.wall), bareUs = median(bareFloods.wall);
    std::printf(
        "(c) %d commands issued without waiting: %.1f ms, %.0f commands/s, %.1f us/command wall, %.1f us CPU "
        "(median of %d, alternating with c' and f)\n",
        kFlood, perCommandUs * kFlood / 1000, 1e6 / perCommandUs, perCommandUs, median(floods.cpu), kRounds);
    std::printf(
        "(c') bare WebKitGTK, %d messages posted at once, each answered by an evaluation returning its result: "
        "%.0f messages/s, %.1f us wall, %.1f us CPU\n    ratio c/c' in messages per second: %.3f\n",
        kFlood, 1e6 / bareUs, bareUs, median(bareFloods.cpu), bareUs / perCommandUs);
    const double extensionUs = median(extensionFloods.wall);
    std::printf(
        "(f) bare extension, %d native calls at once, the answers of each turn carried back in one message: "
        "%.0f messages/s, %.1f us wall, %.1f us CPU\n    ratio c/f in messages per second: %.3f\n",
        kFlood, 1e6 / extensionUs, extensionUs, median(extensionFloods.cpu), extensionUs / perCommandUs);

    longTextFigures(bridge, bare);
  }

  // (d): process start to page-did-load, alternating, medians.
  std::vector<double> fileStarts, schemeStarts, bareStarts;
  for (int round = 0; round < kRounds; ++round) {
    fileStarts.push_back(secondsToLoadInNewProcess(argv[0], "file", bundle));
    bareStarts.push_back(secondsToLoadInNewProcess(argv[0], "bare", bundle));
    schemeStarts.push_back(secondsToLoadInNewProcess(argv[0], "scheme", bundle));
  }
  const double bareStart = median(bareStarts);
  std::printf("(d) process start to page-did-load (median of %d): bare WebKitGTK %.1f ms\n", kRounds, bareStart * 1000);
  std::printf("    engine, file: pages:        %.1f ms, ratio %.3f (goal <= 1.20)\n", median(fileStarts) * 1000,
              median(fileStarts) / bareStart);
  std::printf("    engine, application scheme: %.1f ms, ratio %.3f\n", median(schemeStarts) * 1000,
              median(schemeStarts) / bareStart);

  fs::remove_all(bundle);
  return 0;
}
