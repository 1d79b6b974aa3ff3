#pragma once
// What the benchmarks on a real WebKitGTK view share: the display and the back ends, a
// host whose engine loads a bundle's start page in a window, the page's figures on the
// "bench" channel, and the clocks (wall and the CPU of the whole web engine).
#include "host/plugin.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/notification_center.hpp"
#include "webview/web_view_engine.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk::bench {

constexpr std::uint64_t kMiB = 1024 * 1024;

// A payload size of a transfer benchmark and how many times it is measured.
struct Size {
  std::uint64_t mebibytes;
  int rounds;
};

// Writes `size` bytes (whole mebibytes) of the letters a-z over and over: a payload that
// travels as text and as bytes alike.
void writeLetters(const std::filesystem::path& path, std::uint64_t size);

// Without a display, runs this program again under `xvfb-run -a` and does not return;
// otherwise starts GTK, the GLib run loop and the GTK web and UI back ends, and mutes the
// log (the engine's start-up lines would drown the figures). False when GTK cannot start.
bool startWebBackends(char** argv);

// Turns the main run loop until `done` or `seconds` pass; false on the deadline.
bool waitFor(const std::function<bool()>& done, double seconds = 300);

// This process and every process descending from it (the web engine's web, network and
// sandbox processes).
std::vector<long> processTree();
// The same for the process `root`.
std::vector<long> processTreeOf(long root);

// CPU seconds used so far by this process and every process descending from it (the
// web engine's web, network and sandbox processes).
double processTreeCPUSeconds();

struct PeakGrowth {
  double thisProcess = 0;
  // The most any of the web engine's processes grew (the web process, which holds the
  // page); absent when none of their peaks could be reset.
  std::optional<double> webEngine;
};

// The peak resident memory that `transfer` adds to this process and to the web engine's,
// in bytes; absent when `transfer` fails or the kernel cannot reset this process's peak.
std::optional<PeakGrowth> peakGrowthOf(const std::function<bool()>& transfer);

double median(std::vector<double> values);
double secondsSince(std::chrono::steady_clock::time_point start);

// A presented 400x300 window showing `child`.
GtkWindow* windowFor(GtkWidget* child);

// The bare round trip's plug-in: answers its arguments.
class Echo : public TWKPlugin {
 public:
  Echo() : TWKPlugin("Echo") {}
  const TWKActionTable& actions() const override;
  void echo(const TWKInvokedUrlCommand& command);
  // Answers the length of the text argument 0, as the page counts it.
  void measure(const TWKInvokedUrlCommand& command);
  // Answers a text of argument 0 characters.
  void text(const TWKInvokedUrlCommand& command);
};

// The engine as the host makes it, in a window, loading the bundle's www/index.html, with
// the echo plug-in as the service "Echo", every navigation allowed, and `plugins` under
// their service names.
class BridgeView {
 public:
  BridgeView(const std::filesystem::path& bundle, Json settings,
             const std::map<std::string, std::shared_ptr<TWKPlugin>>& plugins = {});
  ~BridgeView();
  BridgeView(const BridgeView&) = delete;
  BridgeView& operator=(const BridgeView&) = delete;

  bool loaded() const { return *loaded_; }
  // Evaluates the statement and waits for the next figure the page posts with
  // `window.webkit.messageHandlers.bench.postMessage(value)`; absent on the deadline.
  std::optional<Json> run(const std::string& statement);

 private:
  struct Figures;
  std::shared_ptr<TWKViewController> host_ = TWKViewController::create();
  std::shared_ptr<TWKWebViewEngine> engine_;
  std::shared_ptr<Figures> figures_;
  std::shared_ptr<bool> loaded_ = std::make_shared<bool>(false);
  twk::Observation pageDidLoad_;
  GtkWindow* window_ = nullptr;
};

// A WebKitGTK view of its own, with none of our code: the web context it is given (and
// then owns) and an ephemeral network session, in a window, its page's figures on the
// "bench" channel. A file: page may fetch the files beside it.
class BarePage {
 public:
  BarePage(WebKitWebContext* context, const std::string& url);
  ~BarePage();
  BarePage(const BarePage&) = delete;
  BarePage& operator=(const BarePage&) = delete;

  bool loaded() const { return loaded_; }
  // Evaluates the statement and waits for the next figure the page posts; absent on the
  // deadline.
  std::optional<Json> run(const std::string& statement);

 private:
  WebKitWebContext* context_;
  WebKitWebView* view_ = nullptr;
  GtkWindow* window_ = nullptr;
  bool loaded_ = false;
  std::optional<Json> last_;
};

}  // namespace twk::bench
