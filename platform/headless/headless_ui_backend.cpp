#include "platform/headless/headless_ui_backend.hpp"

#include "platform/headless/headless_run_loop.hpp"
#include "platform/ui/application.hpp"
#include "platform/ui/popover_controller.hpp"
#include "platform/ui/view.hpp"

#include <algorithm>

namespace twk {

std::optional<std::string> HeadlessPasteboard::string() const {
  for (const char* type : {"public.utf8-plain-text", "public.plain-text", "public.text"})
    if (auto value = valueForPasteboardType(type)) return value;
  return std::nullopt;
}

void HeadlessPasteboard::setString(const std::string& text) {
  setValueForPasteboardType(text, "public.utf8-plain-text");
}

std::optional<std::string> HeadlessPasteboard::valueForPasteboardType(const std::string& type) const {
  auto it = item_.find(type);
  if (it == item_.end()) return std::nullopt;
  return it->second;
}

void HeadlessPasteboard::setValueForPasteboardType(const std::string& value, const std::string& type) {
  // The whole item is replaced, so storing a value under a second type discards the first.
  item_ = {{type, value}};
  ++changeCount_;
}

std::shared_ptr<HeadlessUIBackend> HeadlessUIBackend::install() {
  auto backend = std::make_shared<HeadlessUIBackend>();
  setUIBackend(backend);
  return backend;
}

bool HeadlessUIBackend::canOpenExternalURL(const Url& url) const {
  return std::find(openableSchemes.begin(), openableSchemes.end(), url.scheme()) != openableSchemes.end();
}

void HeadlessUIBackend::snapshotView(View& view, std::function<void(SnapshotOutcome outcome)> done) {
  SnapshotOutcome outcome = SnapshotError::Failed;
  if (snapshotError) {
    outcome = *snapshotError;
  } else {
    const Size size = view.bounds().size;
    auto contents = std::make_shared<HeadlessImageContents>(
        "snapshot " + std::to_string(++snapshotCount), Size{size.width * screen.scale, size.height * screen.scale});
    snapshots.push_back(contents);
    outcome = Image{std::move(contents), screen.scale, std::nullopt};
  }
  inFlight_->most = std::max(inFlight_->most, ++inFlight_->now);
  mainRunLoop().post([inFlight = inFlight_, done = std::move(done), outcome = std::move(outcome)]() mutable {
    --inFlight->now;
    done(std::move(outcome));
  });
}

std::size_t HeadlessUIBackend::snapshotsAlive() const {
  return static_cast<std::size_t>(
      std::count_if(snapshots.begin(), snapshots.end(), [](const auto& picture) { return !picture.expired(); }));
}

void HeadlessUIBackend::openExternalURL(const Url& url, std::function<void(bool success)> done) {
  const bool opened = canOpenExternalURL(url);
  if (opened) openedURLs.push_back(url.absoluteString());
  if (done) done(opened);
}

int HeadlessUIBackend::run(Application& application, const Json& launchOptions) {
  launched = application.launch(launchOptions);
  // Runs what the launch posted, but no timer that is not yet due. A main loop of another kind is
  // not turned, and the method returns without blocking.
  if (auto* loop = dynamic_cast<HeadlessRunLoop*>(&mainRunLoop())) loop->runUntilIdle();
  return exitStatus;
}

std::function<void()> HeadlessUIBackend::presentPopover(const std::shared_ptr<PopoverController>& popover) {
  shownPopovers.push_back(popover);
  // The returned function takes the popover off the list, and calling it again changes nothing. It
  // holds the popover weakly, so keeping the function does not keep the popover alive, but it uses
  // this backend directly and must not be called after the backend is gone.
  return [this, shown = std::weak_ptr<PopoverController>(popover)] {
    std::erase_if(shownPopovers, [&](const auto& popover) { return popover == shown.lock(); });
  };
}

}  // namespace twk
