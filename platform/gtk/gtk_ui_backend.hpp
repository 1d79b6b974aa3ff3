#pragma once
// The UI backend of the real program: GTK 4 on the desktop.
//
// The application loop is a GtkApplication on the GLib main context (the main run
// loop, glib_run_loop.hpp). Each presented window is a GtkWindow whose content mirrors
// the window's view tree (gtk_view_backing.hpp). The desktop's events drive the
// application's life cycle:
//
//   the window gains / loses the keyboard focus  -> becomeActive / resignActive
//   the window is minimised or hidden            -> enterBackground
//   ... and shown again                          -> enterForeground (then becomeActive
//                                                   when it has the focus)
//   the window is resized                        -> Window::transitionToSize
//   the window is closed, SIGINT, SIGTERM        -> terminate; then the loop ends and
//                                                   the program exits with status 0
//   the system runs low on memory (GIO's memory  -> receiveMemoryWarning
//   monitor, any warning level)
//
// The application's window carries the bundle's window class and icon
// (desktop_identity.hpp) and opens at the size its bundle asks where that fits the screen
// (desktop_window_preferences.hpp), else as large as the screen, maximised.
//
// The desktop has no icon badges: the badge number shows in the window's title as
// "Name (3)" and 0 shows nothing, and goes to docks and panels as the count of the
// application's desktop entry (com.canonical.Unity.LauncherEntry) on the session bus.
// Like an icon's badge, the number outlasts the program: it is kept with the
// application's notifications and shows again when the application next launches.
#include "platform/gtk/gtk_program_options.hpp"
#include "platform/ui/ui_backend.hpp"

#include <memory>
#include <string>
#include <vector>

typedef struct _GtkApplication GtkApplication;
typedef struct _GFile GFile;

namespace twk {

class GtkPasteboard;
class GtkViewSnapshots;
class GtkProgramAutomation;

class GtkUIBackend : public UIBackend, public std::enable_shared_from_this<GtkUIBackend> {
 public:
  explicit GtkUIBackend(GtkProgramOptions options = {});
  ~GtkUIBackend() override;
  GtkUIBackend(const GtkUIBackend&) = delete;
  GtkUIBackend& operator=(const GtkUIBackend&) = delete;

  // The first monitor's geometry and scale. Before GTK has a display (before `run`):
  // 1280 x 800 at scale 1.
  Screen mainScreen() const override;
  Device currentDevice() const override;
  Pasteboard& generalPasteboard() override;
  void presentWindow(Window& window) override;
  // webkit_web_view_get_snapshot of the view's web view (gtk_view_snapshots.hpp).
  void snapshotView(View& view, std::function<void(SnapshotOutcome outcome)> done) override;
  void openExternalURL(const Url& url, std::function<void(bool success)> done) override;
  bool canOpenExternalURL(const Url& url) const override;
  void setApplicationIconBadgeNumber(long number) override;
  std::function<void()> presentPopover(const std::shared_ptr<PopoverController>& popover) override;
  // Opens the display (1 when there is none), then runs the GtkApplication: on its
  // activation the application launches (Application::launch). Returns the exit status
  // once the application has terminated; the application object is let go then, so that
  // everything it holds ends while the platform is still up.
  //
  // With a session bus, one copy runs per application and data container
  // (desktop_application_id.hpp): a start while that copy runs hands it the URL of its
  // launch options (UIApplicationLaunchOptionsURLKey) as an open-URL request, its answer
  // to a notification (UIApplicationLaunchOptionsLocalNotificationKey) to that copy's
  // notification centre, or just brings its window forward, and returns 0 without
  // launching.
  int run(Application& application, const Json& launchOptions) override;

  // Ends the application: it hears that it will terminate, then the loop ends and
  // `run` returns `status`. Only the first call counts.
  void terminate(int status);

 private:
  struct PresentedWindow;
  void activate(const Json& launchOptions);
  void open(GFile** files, int count, const Json& launchOptions);
  void windowVisibilityChanged(PresentedWindow& presented);
  void updateTitles();
  void sendLauncherEntryCount();
  std::string applicationName() const;

  GtkProgramOptions options_;
  std::unique_ptr<GtkProgramAutomation> automation_;
  GtkApplication* gtkApplication_ = nullptr;
  Application* application_ = nullptr;
  std::vector<std::unique_ptr<PresentedWindow>> windows_;
  std::unique_ptr<GtkPasteboard> pasteboard_;
  std::unique_ptr<GtkViewSnapshots> snapshots_;
  long badgeNumber_ = 0;
  bool launched_ = false;
  bool terminating_ = false;
  int exitStatus_ = 0;
};

}  // namespace twk
