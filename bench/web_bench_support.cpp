#include "bench/web_bench_support.hpp"

#include "host/notifications.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/utf16_length.hpp"
#include "platform/gtk/glib_run_loop.hpp"
#include "platform/gtk/gtk_ui_backend.hpp"
#include "platform/gtk/gtk_web_backend.hpp"
#include "platform/gtk/gtk_web_ui_presenter.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "platform/web/script_message.hpp"
#include "webview/navigation_hook.hpp"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace twk::bench {

namespace {

class AllowAll : public TWKPlugin, public TWKNavigationHook {
 public:
  AllowAll() : TWKPlugin("AllowAll") {}
  bool shouldOverrideLoadWithRequest(const twk::URLRequest&, TWKNavigationType) override { return true; }
};

}  // namespace

struct BridgeView::Figures : twk::ScriptMessageHandler {
  std::optional<Json> last;
  void didReceiveScriptMessage(twk::UserContentController&, const twk::ScriptMessage& message) override {
    last = message.body();
  }
};

bool startWebBackends(char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fputs("No display: running again under xvfb-run -a\n", stderr);
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
    for (char** arg = argv; *arg; ++arg) args.push_back(*arg);
    args.push_back(nullptr);
    // On success execvp replaces this process and does not return, so the lines below run only
    // when xvfb-run cannot be started. DISPLAY is set under xvfb-run, so the second start skips
    // this block.
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    std::exit(1);
  }
  if (!gtk_init_check()) return false;
  twk::GLibRunLoop::install();
  twk::GtkWebBackend::install();
  twk::GtkWebUIPresenter::install();
  // Hosts read the device facts from the UI backend.
  twk::setUIBackend(std::make_shared<twk::GtkUIBackend>());
  twk::setLogSink([](const std::string&) {});
  return true;
}

bool waitFor(const std::function<bool()>& done, double seconds) {
  return static_cast<twk::GLibRunLoop&>(twk::mainRunLoop()).runUntil(done, seconds);
}

namespace {

// The fields of /proc/<pid>/stat after the command name, which may hold blanks.
std::optional<std::istringstream> statFields(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text) || text.rfind(')') == std::string::npos) return std::nullopt;
  // The last ')' closes the name, even when the name holds one itself: "42 (a) b) S 7" leaves "S
  // 7".
  return std::istringstream(text.substr(text.rfind(')') + 2));
}

}  // namespace

std::vector<long> processTree() { return processTreeOf(getpid()); }

std::vector<long> processTreeOf(long root) {
  std::map<long, long> parents;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto fields = statFields(std::stol(name));
    if (!fields) continue;
    std::string state;
    long parent = 0;
    *fields >> state >> parent;
    parents[std::stol(name)] = parent;
  }
  std::vector<long> tree;
  for (const auto& [pid, parent] : parents) {
    for (long ancestor = pid; ancestor > 1; ancestor = parents.count(ancestor) ? parents[ancestor] : 0) {
      if (ancestor == root) {
        tree.push_back(pid);
        break;
      }
    }
  }
  return tree;
}

double processTreeCPUSeconds() {
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  double total = 0;
  for (long pid : processTree()) {
    auto fields = statFields(pid);
    if (!fields) continue;
    std::string state;
    long parent = 0, skip = 0;
    unsigned long user = 0, system = 0;
    *fields >> state >> parent;
    // State and parent are fields 3 and 4; skipping nine leads to 14 and 15, user and system time
    // in clock ticks. At 100 ticks a second, 230 and 20 add 2.5 seconds.
    for (int i = 0; i < 9; ++i) *fields >> skip;
    *fields >> user >> system;
    total += (user + system) / ticks;
  }
  return total;
}

namespace {

// Kibibytes of a line of /proc/<pid>/status ("VmHWM", "VmRSS").
double statusKiB(long pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon keeps a longer field name with the same start from matching. stod skips blanks and
    // stops at the unit, so "VmHWM:   5120 kB" gives 5120.
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  }
  return 0;
}

}  // namespace

std::optional<PeakGrowth> peakGrowthOf(const std::function<bool()>& transfer) {
  // Hands free heap pages back to the kernel; otherwise the transfer could reuse pages already
  // resident, and its memory would not show as growth.
  malloc_trim(0);
  std::map<long, double> before;
  for (long pid : processTree()) {
    // "5" resets the peak resident set size (VmHWM) to the current one.
    if (std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5" << std::flush) {
      before[pid] = statusKiB(pid, "VmHWM");
    }
  }
  // Without a baseline for this process the transfer is not even started.
  if (!before.count(getpid()) || !transfer()) return std::nullopt;
  PeakGrowth growth;
  for (const auto& [pid, peak] : before) {
    const double grown = (statusKiB(pid, "VmHWM") - peak) * 1024;
    if (pid == getpid()) {
      growth.thisProcess = grown;
    } else if (!growth.webEngine || grown > *growth.webEngine) {
      // Keeps the largest growth of a single other process, not the sum: 3 MiB and 8 MiB give 8
      // MiB. With no other process it stays empty.
      growth.webEngine = grown;
    }
  }
  return growth;
}

// Needs at least one value. It sorts its own copy, and an even count gives the upper middle value:
// 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

GtkWindow* windowFor(GtkWidget* child) {
  auto* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_default_size(window, 400, 300);
  gtk_window_set_child(window, child);
  gtk_window_present(window);
  return window;
}

const TWKActionTable& Echo::actions() const {
  static const auto table = TWKActionTable::of<Echo>({
      {"echo", &Echo::echo},
      {"measure", &Echo::measure},
      {"text", &Echo::text},
  });
  return table;
}

void Echo::echo(const TWKInvokedUrlCommand& command) {
  commandDelegate()->sendPluginResult(
      TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, command.arguments()), command.callbackId());
}

void Echo::measure(const TWKInvokedUrlCommand& command) {
  const Json& arguments = command.arguments();  // read in place: the text is long
  const bool isText = !arguments.empty() && arguments[0].is_string();
  const std::size_t length = isText ? twk::utf16Length(arguments[0].get_ref<const std::string&>()) : 0;
  commandDelegate()->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsNSUInteger(TWKCommandStatusOK, length),
                                      command.callbackId());
}

void Echo::text(const TWKInvokedUrlCommand& command) {
  const auto length = command.argumentAtIndex(0).value_or(0).get<std::size_t>();  // a number
  commandDelegate()->sendPluginResult(
      TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, std::string(length, 'x')),
      command.callbackId());
}

BridgeView::BridgeView(const fs::path& bundle, Json settings,
                       const std::map<std::string, std::shared_ptr<TWKPlugin>>& plugins)
    : figures_(std::make_shared<Figures>()) {
  host_->setBundleDirectory(bundle.string());
  host_->setWwwFolderName("www");
  host_->setStartPage("index.html");
  host_->setSettings(std::move(settings));
  host_->registerPluginWithPluginName(std::make_shared<Echo>(), "Echo");
  host_->registerPluginWithPluginName(std::make_shared<AllowAll>(), "AllowAll");
  for (const auto& [name, plugin] : plugins) host_->registerPluginWithPluginName(plugin, name);
  pageDidLoad_ = twk::NotificationCenter::defaultCenter().addObserver(
      TWKPageDidLoadNotification, nullptr, [loaded = loaded_](const twk::Notification&) { *loaded = true; });
  engine_ = std::make_shared<TWKWebViewEngine>();
  host_->setWebViewEngine(engine_);
  host_->registerPluginWithClassName(engine_, "TWKWebViewEngine");
  // The handler and the window are in place before the load below, so the page's first message
  // finds a receiver.
  engine_->webView()->configuration().userContentController->addScriptMessageHandler(figures_, "bench");
  window_ = windowFor(std::static_pointer_cast<twk::GtkWebView>(engine_->webView())->widget());
  engine_->loadRequest(twk::URLRequest{twk::Url::fileURLWithPath((bundle / "www" / "index.html").string())});
}

BridgeView::~BridgeView() {
  // The widget belongs to the engine's web view, so it is taken out first and the window is torn
  // down without it.
  gtk_window_set_child(window_, nullptr);
  gtk_window_destroy(window_);
}

std::optional<Json> BridgeView::run(const std::string& statement) {
  // Cleared so that an earlier answer cannot end the wait. The statement's own value is ignored;
  // if no message arrives in time, the result is empty.
  figures_->last.reset();
  engine_->evaluateJavaScript(statement, nullptr);
  waitFor([&] { return figures_->last.has_value(); });
  return figures_->last;
}

void writeLetters(const std::filesystem::path& path, std::uint64_t size) {
  std::string block(kMiB, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 26);
  std::ofstream out(path, std::ios::binary);
  // Writes whole blocks, so the length is size rounded up to a full block, and each block starts
  // again at 'a'. Zero gives an empty file.
  for (std::uint64_t written = 0; written < size; written += block.size()) out << block;
}

BarePage::BarePage(WebKitWebContext* context, const std::string& url) : context_(context) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bench", nullptr);
  g_signal_connect(content, "script-message-received::bench",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, gpointer self) {
                     g_autofree char* json = jsc_value_to_json(value, 0);
                     static_cast<BarePage*>(self)->last_ = Json::parse(json);
                   }),
                   this);
  g_autoptr(WebKitNetworkSession) session = webkit_network_session_new_ephemeral();
  // These properties can be set only at construction, hence g_object_new. The view takes its own
  // references, so content can be released just after.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session,
                                       "user-content-manager", content, nullptr));
  g_object_unref(content);
  webkit_settings_set_allow_file_access_from_file_urls(webkit_web_view_get_settings(view_), TRUE);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_FINISHED) static_cast<BarePage*>(self)->loaded_ = true;
                   }),
                   this);
  window_ = windowFor(GTK_WIDGET(view_));
  webkit_web_view_load_uri(view_, url.c_str());
}

BarePage::~BarePage() {
  // The callbacks hold a raw pointer to this object, so they are cut off first, while the view is
  // still there to reach the content manager through.
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
  gtk_window_destroy(window_);
  // The constructor took no reference of its own, so the caller's reference passes to this object
  // and ends here.
  g_object_unref(context_);
}

std::optional<Json> BarePage::run(const std::string& statement) {
  last_.reset();
  webkit_web_view_evaluate_javascript(view_, statement.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  waitFor([&] { return last_.has_value(); });
  return last_;
}

}  // namespace twk::bench
