#include "app/gtk_program.hpp"

#include "app/check_command.hpp"
#include "app/create_command.hpp"
#include "app/deliver_command.hpp"
#include "app/delivery_autostart.hpp"
#include "app/notifications_command.hpp"
#include "app/package_command.hpp"
#include "app/plugin_modules.hpp"
#include "app/register_command.hpp"
#include "app/tanwick_main.hpp"
#include "host/startup_diagnostics.hpp"
#include "platform/foundation/log.hpp"
#include "platform/gstreamer/gst_media_backend.hpp"
#include "platform/gtk/desktop_notification_display.hpp"
#include "platform/gtk/geoclue_location_source.hpp"
#include "platform/gtk/glib_run_loop.hpp"
#include "platform/gtk/gtk_capture_backend.hpp"
#include "platform/gtk/gtk_program_options.hpp"
#include "platform/gtk/gtk_system_sound.hpp"
#include "platform/gtk/gtk_ui_backend.hpp"
#include "platform/gtk/gtk_web_automation.hpp"
#include "platform/gtk/gtk_web_backend.hpp"
#include "platform/gtk/gtk_web_notifications.hpp"
#include "platform/gtk/gtk_web_ui_presenter.hpp"
#include "platform/gtk/program_layout.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kUsageStatus = 2;
constexpr const char* kTanwickDevUsage =
    "usage: tanwick dev DIR [run options]: runs DIR with the web inspector on, reloading the page when www/ changes "
    "and on F5 / Ctrl+R";
constexpr const char* kDesktopUsage =
    "desktop options: [--screenshot FILE] [--exit-when-title TEXT] [--exit-after-seconds N] [--full-window]\n"
    "                 [--automation]";

}  // namespace

int tanwickGtkMain(int argc, const char* const* argv) {
  std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  if (!arguments.empty() && arguments[0] == "register")
    return tanwickRegister(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  if (!arguments.empty() && arguments[0] == "package")
    return tanwickPackage(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  if (!arguments.empty() && arguments[0] == "check")
    return tanwickCheck(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  if (!arguments.empty() && arguments[0] == "create")
    return tanwickCreate(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  if (!arguments.empty() && arguments[0] == "notifications")
    return tanwickNotifications(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  auto options = twk::takeGtkProgramOptions(arguments);
  if (!options) {
    twk::log("%@", options.error());
    twk::log("%@", kDesktopUsage);
    return kUsageStatus;
  }
  if (options->automation) twk::enableWebAutomation(tanwickVersion());
  // tanwick dev DIR runs the application as tanwick run does, set up for its developer.
  if (!arguments.empty() && arguments[0] == "dev") {
    arguments[0] = "run";
    if (arguments.size() > 1) options->developmentWebFolder = (std::filesystem::path(arguments[1]) / "www").string();
  }

  // WebKit's web process writes the page's console on the standard output it inherits,
  // where the program itself writes nothing: pointed at standard error, the page's
  // console comes among the program's own log lines, in order.
  fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  auto loop = twk::GLibRunLoop::install();
  setDeliveryFallback(armAutostartDelivery);
  if (!arguments.empty() && arguments[0] == "deliver")
    return tanwickDeliver(std::vector<std::string>(arguments.begin() + 1, arguments.end()),
                          twk::gtkProgramArguments(*options), *loop);
  twk::GtkWebBackend::install();
  twk::GtkWebUIPresenter::install();
  twk::GstMediaBackend::install();
  twk::GtkCaptureBackend::install();
  twk::GtkSystemSoundPlayer::install();
  twk::GtkWebNotificationDisplay::install(std::make_shared<twk::DesktopNotificationDisplay>());
  twk::setLocationService(std::make_shared<twk::GeoClueLocationSource>());
  setSystemPluginModulesFolder(twk::pluginModulesDirectory());
  auto backend = std::make_shared<twk::GtkUIBackend>(*options);

  std::vector<const char*> rest{argc > 0 ? argv[0] : "tanwick"};
  for (const auto& argument : arguments) rest.push_back(argument.c_str());
  const int status = tanwickMain(static_cast<int>(rest.size()), rest.data(), backend);
  if (status == kUsageStatus) {
    twk::log("%@", kDesktopUsage);
    twk::log("%@", kTanwickRegisterUsage);
    twk::log("%@", kTanwickPackageUsage);
    twk::log("%@", kTanwickDeliverUsage);
    twk::log("%@", kTanwickCheckUsage);
    twk::log("%@", kTanwickCreateUsage);
    twk::log("%@", kTanwickNotificationsUsage);
    twk::log("%@", kTanwickDevUsage);
    return status;
  }
  // What is still pending fires after the application's end through a user timer.
  std::string ignored;
  if (auto run = parseTanwickArguments(arguments, ignored))
    armApplicationDelivery(run->bundleDirectory, run->dataDirectory);
  return status;
}
