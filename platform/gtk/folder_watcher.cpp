#include "platform/gtk/folder_watcher.hpp"

#include <gio/gio.h>

#include <filesystem>
#include <map>
#include <tuple>
#include <utility>

namespace fs = std::filesystem;

namespace twk {

ChangeDebouncer::ChangeDebouncer(double quietSeconds, Report report)
    : quietSeconds_(quietSeconds), report_(std::move(report)) {}

ChangeDebouncer::~ChangeDebouncer() {
  if (timer_) mainRunLoop().cancel(*timer_);
}

void ChangeDebouncer::changed(const std::string& path) {
  changed_.insert(path);
  if (timer_) mainRunLoop().cancel(*timer_);
  timer_ = mainRunLoop().postDelayed(quietSeconds_, [this] {
    timer_.reset();
    report_(std::exchange(changed_, {}));
  });
}

bool isWatchedFileName(const std::string& name) { return !name.empty() && name.front() != '.' && name.back() != '~'; }

struct FolderWatcher::State {
  fs::path folder;
  ChangeDebouncer debouncer;
  std::map<std::string, GFileMonitor*> monitors;

  State(fs::path watched, double quietSeconds, ChangeDebouncer::Report report)
      : folder(std::move(watched)), debouncer(quietSeconds, std::move(report)) {}
  ~State() {
    for (auto& [path, monitor] : monitors) {
      g_file_monitor_cancel(monitor);
      g_signal_handlers_disconnect_by_data(monitor, this);
      g_object_unref(monitor);
    }
  }

  Result<void, std::string> watchFolder(const fs::path& path) {
    if (monitors.count(path.string())) return {};
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    g_autoptr(GError) failure = nullptr;
    GFileMonitor* monitor = g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, &failure);
    if (!monitor) return std::string(failure ? failure->message : "it cannot be watched");
    // A save reports at once; the quiet time gathers what follows it.
    g_file_monitor_set_rate_limit(monitor, 0);
    g_signal_connect(monitor, "changed", G_CALLBACK(&State::onChanged), this);
    monitors[path.string()] = monitor;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(path, ignored))
      if (entry.is_directory(ignored) && isWatchedFileName(entry.path().filename().string()))
        // A subfolder that cannot be watched leaves the others watched.
        std::ignore = watchFolder(entry.path());
    return {};
  }

  static void onChanged(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, State* self) {
    if (event == G_FILE_MONITOR_EVENT_PRE_UNMOUNT || event == G_FILE_MONITOR_EVENT_UNMOUNTED) return;
    for (GFile* changed : {file, other}) {
      if (!changed) continue;
      g_autofree char* path = g_file_get_path(changed);
      if (!path || !isWatchedFileName(fs::path(path).filename().string())) continue;
      std::error_code ignored;
      // A new folder that cannot be watched leaves the others watched.
      if (fs::is_directory(path, ignored)) std::ignore = self->watchFolder(path);
      self->debouncer.changed(fs::path(path).lexically_relative(self->folder).string());
    }
  }
};

Result<std::unique_ptr<FolderWatcher>, std::string> FolderWatcher::watch(const std::string& folder, double quietSeconds,
                                                                         ChangeDebouncer::Report report) {
  std::error_code ignored;
  auto state =
      std::make_shared<State>(fs::absolute(folder, ignored).lexically_normal(), quietSeconds, std::move(report));
  TWK_TRY(state->watchFolder(state->folder));
  return std::unique_ptr<FolderWatcher>(new FolderWatcher(std::move(state)));
}

FolderWatcher::FolderWatcher(std::shared_ptr<State> state) : state_(std::move(state)) {}

FolderWatcher::~FolderWatcher() = default;

}  // namespace twk
