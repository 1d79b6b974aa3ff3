#pragma once
// The platform UI backend: what the UI model needs from the real desktop (or from the
// headless test double). The program installs one at start, before any window.
#include "platform/foundation/json.hpp"
#include "platform/foundation/url.hpp"
#include "platform/ui/device.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/pasteboard.hpp"
#include "platform/ui/status_bar.hpp"

#include <functional>
#include <memory>
#include <variant>

namespace twk {

class Application;
class PopoverController;
class View;
class Window;

// A picture, or why there is none.
using SnapshotOutcome = std::variant<Image, SnapshotError>;

class UIBackend {
 public:
  virtual ~UIBackend() = default;

  virtual Screen mainScreen() const = 0;
  virtual Device currentDevice() const = 0;
  virtual Pasteboard& generalPasteboard() = 0;

  // Shows a window on the desktop and mirrors its view tree from now on (typically
  // by giving each view a ViewBacking).
  virtual void presentWindow(Window& window) = 0;

  // A picture of `view` and its subviews as they are on screen now (a web view's page
  // as last drawn), of the view's bounds at the screen's scale. `done` runs later, on
  // the main thread; not at all when the backend ends first.
  virtual void snapshotView(View& view, std::function<void(SnapshotOutcome outcome)> done) = 0;

  // Hands a URL to the desktop's handler for it; `done` (any thread) tells whether it did.
  virtual void openExternalURL(const Url& url, std::function<void(bool success)> done) = 0;
  virtual bool canOpenExternalURL(const Url& url) const = 0;
  virtual void setApplicationIconBadgeNumber(long number) = 0;
  // Shows the popover where its controller says, and returns what closes it again.
  virtual std::function<void()> presentPopover(const std::shared_ptr<PopoverController>& popover) = 0;

  // The application loop: launches `application` (finishLaunching, then becomeActive),
  // runs until the application ends, and returns the exit status.
  virtual int run(Application& application, const Json& launchOptions) = 0;

  // The application's status bar; the backend draws it and reports taps and full-screen mode.
  StatusBar& statusBar() { return statusBar_; }

 private:
  StatusBar statusBar_;
};

// The installed backend. Using it before one is installed is a programming error and aborts.
UIBackend& uiBackend();
void setUIBackend(std::shared_ptr<UIBackend> backend);

}  // namespace twk
