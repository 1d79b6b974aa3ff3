#pragma once
// The UI backend of the tests: no desktop. Device facts and the screen are whatever
// the test sets; windows, opened URLs and the badge are recorded for the test to read.
#include "platform/ui/ui_backend.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace twk {

class HeadlessPasteboard : public Pasteboard {
 public:
  std::optional<std::string> string() const override;
  void setString(const std::string& text) override;
  std::optional<std::string> valueForPasteboardType(const std::string& type) const override;
  void setValueForPasteboardType(const std::string& value, const std::string& type) override;
  long changeCount() const override { return changeCount_; }

 private:
  std::map<std::string, std::string> item_;
  long changeCount_ = 0;
};

// A picture the headless backend drew: a label telling which, and a size in pixels.
class HeadlessImageContents : public ImageContents {
 public:
  HeadlessImageContents(std::string label, Size pixels) : label_(std::move(label)), pixels_(pixels) {}
  const std::string& label() const { return label_; }
  Size pixelSize() const override { return pixels_; }

 private:
  std::string label_;
  Size pixels_;
};

class HeadlessUIBackend : public UIBackend {
 public:
  // Makes a fresh headless backend the installed one and returns it.
  static std::shared_ptr<HeadlessUIBackend> install();

  Screen mainScreen() const override { return screen; }
  Device currentDevice() const override { return device; }
  Pasteboard& generalPasteboard() override { return pasteboard; }
  void presentWindow(Window& window) override { presentedWindows.push_back(&window); }
  // On the next turn of the main run loop: `snapshotError` when set, else a picture
  // labelled "snapshot <n>" (counting from 1) of the view's bounds at the screen's scale.
  void snapshotView(View& view, std::function<void(SnapshotOutcome outcome)> done) override;
  // How many of the pictures made are still held by someone.
  std::size_t snapshotsAlive() const;
  // Snapshots asked for and not yet answered, now and at most so far.
  int snapshotsInFlight() const { return inFlight_->now; }
  int mostSnapshotsInFlight() const { return inFlight_->most; }
  void openExternalURL(const Url& url, std::function<void(bool success)> done) override;
  bool canOpenExternalURL(const Url& url) const override;
  void setApplicationIconBadgeNumber(long number) override { badgeNumber = number; }
  // Shown popovers stay in `shownPopovers` until closed.
  std::function<void()> presentPopover(const std::shared_ptr<PopoverController>& popover) override;
  // Launches the application (Application::launch) and turns the headless main run loop
  // until it is idle, then returns `exitStatus`, leaving the application running for the
  // test to drive.
  int run(Application& application, const Json& launchOptions) override;

  Screen screen{{{0, 0}, {390, 844}}, 3};
  Device device{"Headless",    "Linux",      "17.0", "Headless", "Headless", true, InterfaceOrientation::Portrait,
                "Headless1,1", std::nullopt, "17.0"};
  HeadlessPasteboard pasteboard;
  // What the backend answers to requests to open URLs elsewhere; schemes not listed cannot be opened.
  std::vector<std::string> openableSchemes{"http", "https", "mailto", "tel", "sms"};
  std::vector<Window*> presentedWindows;
  std::vector<std::string> openedURLs;
  long badgeNumber = 0;
  std::vector<std::shared_ptr<PopoverController>> shownPopovers;
  std::optional<SnapshotError> snapshotError;
  int snapshotCount = 0;
  std::vector<std::weak_ptr<const HeadlessImageContents>> snapshots;
  bool launched = false;
  int exitStatus = 0;

 private:
  struct InFlight {
    int now = 0, most = 0;
  };
  // Shared with the answers on their way, which may outlive the backend.
  std::shared_ptr<InFlight> inFlight_ = std::make_shared<InFlight>();
};

}  // namespace twk
