#include "platform/gtk/gtk_ui_backend.hpp"

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/container.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/desktop_application_id.hpp"
#include "platform/gtk/desktop_device.hpp"
#include "platform/gtk/desktop_entry.hpp"
#include "platform/gtk/desktop_identity.hpp"
#include "platform/gtk/desktop_machine.hpp"
#include "platform/gtk/desktop_window_preferences.hpp"
#include "platform/gtk/gtk_focus.hpp"
#include "platform/gtk/gtk_keyboard.hpp"
#include "platform/gtk/gtk_page_diagnostics.hpp"
#include "platform/gtk/gtk_pasteboard.hpp"
#include "platform/gtk/gtk_popover.hpp"
#include "platform/gtk/gtk_program_automation.hpp"
#include "platform/gtk/gtk_status_bar.hpp"
#include "platform/gtk/gtk_view_backing.hpp"
#include "platform/gtk/gtk_view_snapshots.hpp"
#include "platform/gtk/gtk_view_widget.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "platform/gtk/gtk_window_closing.hpp"
#include "platform/gtk/window_system_text.hpp"
#include "platform/notifications/user_notification_center.hpp"
#include "platform/ui/application.hpp"
#include "platform/ui/window.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <string>
#include <vector>

namespace twk {
namespace {

constexpr Size kScreenWithoutDisplay{1280, 800};
// The GApplication action over which a later start hands the running copy a person's
// answer to a notification (its parameter: the answer as JSON text).
constexpr const char* kNotificationResponseAction = "notification-response";

// The monitor the program shows on: the first one the display lists.
GdkMonitor* firstMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  GListModel* monitors = gdk_display_get_monitors(display);
  if (g_list_model_get_n_items(monitors) == 0) return nullptr;
  return GDK_MONITOR(g_list_model_get_item(monitors, 0));
}

}  // namespace

struct GtkUIBackend::PresentedWindow {
  GtkUIBackend* backend = nullptr;
  std::weak_ptr<Window> window;
  GtkWindow* gtkWindow = nullptr;
  GdkSurface* surface = nullptr;
  // Whether the window is on screen (mapped and not minimised); followed once it has
  // been on screen the first time.
  bool everShown = false;
  bool shown = false;

  static gboolean closeRequested(GtkWindow* window, PresentedWindow* self) {
    if (!gtkAskPageToCloseWindow(window)) self->backend->terminate(0);
    return TRUE;  // the window stays until the loop has ended
  }

  static void activeChanged(GtkWindow* window, GParamSpec*, PresentedWindow* self) {
    auto* application = self->backend->application_;
    if (!application || self->backend->terminating_) return;
    if (gtk_window_is_active(window)) {
      application->becomeActive();
    } else {
      application->resignActive();
    }
  }

  static void surfaceChanged(GdkSurface*, GParamSpec*, PresentedWindow* self) {
    self->backend->windowVisibilityChanged(*self);
  }

  static void realized(GtkWidget* widget, PresentedWindow* self) {
    self->surface = gtk_native_get_surface(GTK_NATIVE(widget));
    g_signal_connect(self->surface, "notify::state", G_CALLBACK(surfaceChanged), self);
    g_signal_connect(self->surface, "notify::mapped", G_CALLBACK(surfaceChanged), self);
  }

  void disconnect() {
    if (surface) g_signal_handlers_disconnect_by_data(surface, this);
    g_signal_handlers_disconnect_by_data(gtkWindow, this);
  }
};

GtkUIBackend::GtkUIBackend(GtkProgramOptions options) : options_(std::move(options)) {
  automation_ = std::make_unique<GtkProgramAutomation>(options_, [this](int status) { terminate(status); });
}

GtkUIBackend::~GtkUIBackend() = default;

void GtkUIBackend::snapshotView(View& view, std::function<void(SnapshotOutcome outcome)> done) {
  if (!snapshots_) snapshots_ = std::make_unique<GtkViewSnapshots>();
  snapshots_->take(view, std::move(done));
}

Screen GtkUIBackend::mainScreen() const {
  g_autoptr(GdkMonitor) monitor = firstMonitor();
  if (!monitor) return {{{0, 0}, kScreenWithoutDisplay}, 1};
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  const double scale = gdk_monitor_get_scale_factor(monitor);
  return {{{0, 0}, {static_cast<double>(geometry.width), static_cast<double>(geometry.height)}}, scale};
}

Device GtkUIBackend::currentDevice() const {
  const auto root = systemRoot();
  Device device = desktopDevice(root);
  device.modelVersion = machineModel(root);
  if (auto bundle = Bundle::mainBundle())
    if (auto identifier = bundle->bundleIdentifier()) device.identifierForVendor = vendorIdentifier(root, *identifier);
  const Size screen = mainScreen().bounds.size;
  device.orientation =
      screen.width > screen.height ? InterfaceOrientation::LandscapeLeft : InterfaceOrientation::Portrait;
  return device;
}

Pasteboard& GtkUIBackend::generalPasteboard() {
  if (!pasteboard_) {
    GdkDisplay* display = gdk_display_get_default();
    pasteboard_ = std::make_unique<GtkPasteboard>(display ? gdk_display_get_clipboard(display) : nullptr);
  }
  return *pasteboard_;
}

std::string GtkUIBackend::applicationName() const {
  auto bundle = Bundle::mainBundle();
  if (!bundle) return "Tanwick";
  return bundle->stringForInfoDictionaryKey("CFBundleDisplayName")
      .value_or(bundle->stringForInfoDictionaryKey("CFBundleName").value_or("Tanwick"));
}

void GtkUIBackend::updateTitles() {
  std::string title = applicationName();
  if (badgeNumber_ != 0) title += " (" + std::to_string(badgeNumber_) + ")";
  for (const auto& presented : windows_) gtk_window_set_title(presented->gtkWindow, windowSystemText(title).c_str());
}

void GtkUIBackend::presentWindow(Window& window) {
  auto shared = std::static_pointer_cast<Window>(window.shared_from_this());
  auto presented = std::make_unique<PresentedWindow>();
  presented->backend = this;
  presented->window = shared;
  presented->gtkWindow = GTK_WINDOW(gtkApplication_ ? gtk_application_window_new(gtkApplication_) : gtk_window_new());

  // The application's window opens as large as its bundle asks where that fits the screen.
  auto bundle = Bundle::mainBundle();
  const Size screen = mainScreen().bounds.size;
  if (windows_.empty() && bundle) {
    const auto placement = desktopWindowPlacement(bundle->infoDictionary(), screen, options_.fullWindow);
    if (!placement.fullWindow) {
      window.setFrame({window.frame().origin, placement.size});
      auto side = [](double points) { return points > 0 ? static_cast<int>(points) : -1; };
      gtk_widget_set_size_request(GTK_WIDGET(presented->gtkWindow), side(placement.minimumSize.width),
                                  side(placement.minimumSize.height));
      gtk_window_set_resizable(presented->gtkWindow, placement.resizable);
    }
  }

  auto observer = std::make_shared<GtkViewTreeObserver>();
  std::weak_ptr<Window> weakWindow = shared;
  observer->webViewAttached = [this, weakWindow, gtkWindow = presented->gtkWindow](GtkWebView& webView) {
    if (auto held = weakWindow.lock()) automation_->watchWebView(webView, held);
    gtkKeepKeyboardOnWebView(gtkWindow, webView.widget());
    gtkCloseWindowThroughPage(gtkWindow, webView.webKitWebView(), [this] { terminate(0); });
    gtkDiagnosePages(webView.webKitWebView());
  };
  auto root = GtkViewBacking::attach(window, observer);
  if (windows_.empty()) {
    // The application's window: its status bar over its content.
    GtkWidget* content = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(content), root->widget());
    gtk_overlay_add_overlay(GTK_OVERLAY(content), gtkStatusBarStripNew(statusBar()));
    gtk_window_set_child(presented->gtkWindow, content);
  } else {
    gtk_window_set_child(presented->gtkWindow, root->widget());
  }
  // The new size reaches the model on the next turn: views must not change while GTK lays them out.
  // The application's window also tells of on-screen keyboards by its size.
  auto keyboard = windows_.empty() ? std::make_shared<GtkKeyboardWatcher>(shared) : nullptr;
  gtkViewWidgetOnSizeChanged(root->widget(), [weakWindow, keyboard](Size size) {
    mainRunLoop().post([weakWindow, keyboard, size] {
      if (auto held = weakWindow.lock()) held->transitionToSize(size);
      if (keyboard) keyboard->windowResized(size);
    });
  });

  const Rect frame = window.frame();
  gtk_window_set_default_size(presented->gtkWindow, static_cast<int>(frame.size.width),
                              static_cast<int>(frame.size.height));
  // A window as large as the screen is the desktop's maximised window, which leaves room for its panels.
  if (frame.size == screen) gtk_window_maximize(presented->gtkWindow);

  g_signal_connect(presented->gtkWindow, "close-request", G_CALLBACK(PresentedWindow::closeRequested), presented.get());
  g_signal_connect(presented->gtkWindow, "notify::is-active", G_CALLBACK(PresentedWindow::activeChanged),
                   presented.get());
  g_signal_connect(presented->gtkWindow, "realize", G_CALLBACK(PresentedWindow::realized), presented.get());
  GtkWindow* gtkWindow = presented->gtkWindow;
  windows_.push_back(std::move(presented));
  updateTitles();
  gtk_window_present(gtkWindow);
}

void GtkUIBackend::windowVisibilityChanged(PresentedWindow& presented) {
  const bool shown = presented.surface && gdk_surface_get_mapped(presented.surface) &&
                     !(gdk_toplevel_get_state(GDK_TOPLEVEL(presented.surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
  if (!presented.everShown) {
    presented.everShown = shown;
    presented.shown = shown;
    return;
  }
  if (shown == presented.shown) return;
  presented.shown = shown;
  if (!application_ || terminating_) return;
  if (!shown) {
    application_->enterBackground();
    return;
  }
  application_->enterForeground();
  if (gtk_window_is_active(presented.gtkWindow)) application_->becomeActive();
}

void GtkUIBackend::openExternalURL(const Url& url, std::function<void(bool success)> done) {
  GdkDisplay* display = gdk_display_get_default();
  g_autoptr(GAppLaunchContext) context =
      display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)) : nullptr;
  g_app_info_launch_default_for_uri_async(
      url.absoluteString().c_str(), context, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto done = glib::takeBoxed<std::function<void(bool)>>(data);
        g_autoptr(GError) error = nullptr;
        const bool launched = g_app_info_launch_default_for_uri_finish(result, &error);
        if (*done) (*done)(launched);
      },
      glib::boxed(std::move(done)));
}

bool GtkUIBackend::canOpenExternalURL(const Url& url) const {
  if (url.scheme().empty()) return false;
  g_autoptr(GAppInfo) handler = g_app_info_get_default_for_uri_scheme(url.scheme().c_str());
  return handler != nullptr;
}

void GtkUIBackend::setApplicationIconBadgeNumber(long number) {
  badgeNumber_ = number;
  updateTitles();
  sendLauncherEntryCount();
  // An icon's badge stays after the program's end; here the notification centre keeps it.
  if (auto center = UserNotificationCenter::installedNotificationCenter()) center->setBadgeNumber(number);
}

void GtkUIBackend::sendLauncherEntryCount() {
  // Docks and panels read counts for the application's desktop entry from this signal.
  auto bundle = Bundle::mainBundle();
  GDBusConnection* connection =
      gtkApplication_ ? g_application_get_dbus_connection(G_APPLICATION(gtkApplication_)) : nullptr;
  if (!bundle || !connection) return;
  const std::string uri = "application://" + desktopFileIdForBundle(*bundle);
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(badgeNumber_));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(badgeNumber_ != 0));
  g_dbus_connection_emit_signal(connection, nullptr, "/org/tanwick/LauncherEntry", "com.canonical.Unity.LauncherEntry",
                                "Update", g_variant_new("(sa{sv})", uri.c_str(), &properties), nullptr);
}

std::function<void()> GtkUIBackend::presentPopover(const std::shared_ptr<PopoverController>& popover) {
  return presentGtkPopover(popover);
}

void GtkUIBackend::activate(const Json& launchOptions) {
  if (launched_) {
    for (const auto& presented : windows_) gtk_window_present(presented->gtkWindow);
    return;
  }
  launched_ = true;
  // The number the application's icon showed when it last ended shows again.
  if (auto center = UserNotificationCenter::installedNotificationCenter(); center && center->badgeNumber() != 0)
    application_->setApplicationIconBadgeNumber(center->badgeNumber());
  application_->launch(launchOptions);
  automation_->applicationLaunched();
}

void GtkUIBackend::open(GFile** files, int count, const Json& launchOptions) {
  // The program's own start comes first, before the loop turns: the URL it was started
  // to open is in its launch options. Later requests come from later starts.
  if (!launched_) {
    activate(launchOptions);
    return;
  }
  for (int i = 0; i < count; ++i) {
    g_autofree char* uri = g_file_get_uri(files[i]);
    if (auto url = Url::parse(uri)) {
      application_->handleOpenURL(*url, Json::object());
    } else {
      twk::log("The URL to open is not a URL: %@", std::string(uri));
    }
  }
  activate(launchOptions);  // brings the window forward
}

void GtkUIBackend::terminate(int status) {
  if (terminating_) return;
  terminating_ = true;
  exitStatus_ = status;
  if (application_) application_->terminate();
  if (gtkApplication_) g_application_quit(G_APPLICATION(gtkApplication_));
}

int GtkUIBackend::run(Application& application, const Json& launchOptions) {
  if (!gtk_init_check()) {
    twk::log("No display can be opened; on a machine without one, run the program under xvfb-run -a.");
    return 1;
  }
  application_ = &application;

  // One copy of an application runs on one data container: a later start on the same
  // data hands its request to this one over the session bus (without a bus each start
  // runs alone).
  auto bundle = Bundle::mainBundle();
  auto container = Container::current();
  if (bundle) showApplicationIdentity(*bundle);
  const std::string id =
      container ? desktopApplicationId(bundle ? bundle->bundleIdentifier() : std::nullopt, container->homeDirectory())
                : std::string();
  gtkApplication_ = gtk_application_new(id.empty() ? nullptr : id.c_str(), G_APPLICATION_HANDLES_OPEN);

  struct Activation {
    GtkUIBackend* backend;
    const Json* launchOptions;
  } activation{this, &launchOptions};
  g_signal_connect(gtkApplication_, "activate",
                   G_CALLBACK(+[](GApplication*, Activation* a) { a->backend->activate(*a->launchOptions); }),
                   &activation);
  g_signal_connect(gtkApplication_, "open",
                   G_CALLBACK(+[](GApplication*, GFile** files, int count, const char*, Activation* a) {
                     a->backend->open(files, count, *a->launchOptions);
                   }),
                   &activation);

  g_autoptr(GSimpleAction) responseAction = g_simple_action_new(kNotificationResponseAction, G_VARIANT_TYPE_STRING);
  g_signal_connect(responseAction, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* parameter, Activation* a) {
                     // Any program of the session may send this: read as every outside text is.
                     receiveHandedOverResponse(decodeJson(g_variant_get_string(parameter, nullptr)).valueOr(Json()));
                     a->backend->activate(*a->launchOptions);  // brings the window forward
                   }),
                   &activation);
  g_action_map_add_action(G_ACTION_MAP(gtkApplication_), G_ACTION(responseAction));
  // Started by an answer to a notification while a copy runs: that copy gets the answer.
  if (auto response = launchOptions.find(UIApplicationLaunchOptionsLocalNotificationKey);
      response != launchOptions.end() && !id.empty()) {
    g_autoptr(GError) error = nullptr;
    if (!g_application_register(G_APPLICATION(gtkApplication_), nullptr, &error)) {
      twk::log("The application could not register on the session bus: %@", std::string(error->message));
    } else if (g_application_get_is_remote(G_APPLICATION(gtkApplication_))) {
      g_action_group_activate_action(G_ACTION_GROUP(gtkApplication_), kNotificationResponseAction,
                                     g_variant_new_string(response->dump().c_str()));
    }
  }

  auto onSignal = +[](gpointer backend) -> gboolean {
    static_cast<GtkUIBackend*>(backend)->terminate(0);
    return G_SOURCE_CONTINUE;
  };
  const unsigned interruptSource = g_unix_signal_add(SIGINT, onSignal, this);
  const unsigned terminateSource = g_unix_signal_add(SIGTERM, onSignal, this);

  GMemoryMonitor* memoryMonitor = g_memory_monitor_dup_default();
  g_signal_connect(memoryMonitor, "low-memory-warning",
                   G_CALLBACK(+[](GMemoryMonitor*, GMemoryMonitorWarningLevel, GtkUIBackend* backend) {
                     if (backend->application_ && !backend->terminating_) backend->application_->receiveMemoryWarning();
                   }),
                   this);

  // Started to open a URL, the program passes it as GApplication's file argument: the
  // running copy, this one or another, gets it as an "open" request.
  std::vector<char*> arguments{const_cast<char*>("tanwick")};
  std::string launchURL;
  if (auto url = launchOptions.find(UIApplicationLaunchOptionsURLKey); url != launchOptions.end() && url->is_string()) {
    launchURL = url->get<std::string>();
    arguments.push_back(const_cast<char*>("--"));
    arguments.push_back(launchURL.data());
  }
  arguments.push_back(nullptr);
  const int loopStatus =
      g_application_run(G_APPLICATION(gtkApplication_), static_cast<int>(arguments.size() - 1), arguments.data());
  if (!launched_) {
    // Never launched: the request went to the copy already running, or the start failed
    // (GApplication said why and answers 1).
    if (loopStatus == 0) twk::log("The application is running already; the request went to it.");
    exitStatus_ = loopStatus;
  } else if (!terminating_) {
    // The loop may also end without a termination of ours (the last window went another way).
    terminate(loopStatus);
  }

  g_signal_handlers_disconnect_by_data(memoryMonitor, this);
  g_object_unref(memoryMonitor);
  g_source_remove(interruptSource);
  g_source_remove(terminateSource);
  for (const auto& presented : windows_) {
    presented->disconnect();
    // The window's root widget leaves the status bar's overlay before its backing lets it go.
    if (GtkWidget* content = gtk_window_get_child(presented->gtkWindow); content && GTK_IS_OVERLAY(content))
      gtk_overlay_set_child(GTK_OVERLAY(content), nullptr);
    if (auto window = presented->window.lock()) GtkViewBacking::detach(*window);
    gtk_window_destroy(presented->gtkWindow);
  }
  windows_.clear();
  g_object_unref(gtkApplication_);
  gtkApplication_ = nullptr;
  application_ = nullptr;
  Application::setShared(nullptr);
  return exitStatus_;
}

}  // namespace twk
