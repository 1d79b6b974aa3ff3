#pragma once
// The program's entry: `tanwick run DIR [--data-dir D] [--open URL]
// [--notification ID [--notification-action A] [--notification-text T]] [URL]`; a URL as
// the last word is the same as --open URL (launcher entries hand theirs so).
//
// Opens the application bundle DIR as the main bundle, opens its data container (D,
// else $XDG_DATA_HOME/tanwick/<bundle id>), puts the application's user defaults
// with its data (under D when given, else beside the default containers: the standard
// store of <bundle id> is then inside its container) and the file service's directories
// in the container, fills the class table (the runtime's classes, then those of the
// plug-in modules: plugin_modules.hpp) and runs the
// application loop of `backend` with an AppDelegate. With --open, the application is
// started to open the URL (UIApplicationLaunchOptionsURLKey): once launched, it gets the
// URL as an open-URL request. With --notification, it is started by the person's answer
// to the delivered notification ID (UIApplicationLaunchOptionsLocalNotificationKey): a
// click unless --notification-action names the picked action, with the typed text of
// --notification-text.
#include "platform/foundation/container.hpp"
#include "platform/ui/ui_backend.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TanwickRunOptions {
  std::string bundleDirectory;
  std::optional<std::string> dataDirectory;
  std::optional<std::string> openURL;
  std::optional<std::string> notification;
  std::optional<std::string> notificationAction;
  std::optional<std::string> notificationText;
};

// The options of a command line (arguments after the program's name), or absent with
// the reason in `error`.
std::optional<TanwickRunOptions> parseTanwickArguments(const std::vector<std::string>& arguments, std::string& error);

// Makes the bundle the main bundle and opens its data container, user defaults, file
// service and notification centre, as every start of an application does. Null, having
// logged why, when the bundle or the container cannot be opened.
std::shared_ptr<twk::Container> openApplicationData(const std::string& bundleDirectory,
                                                    const std::optional<std::string>& dataDirectory);

// The exit status: the application loop's, or 2 for a wrong command line, 1 for a
// bundle or container that cannot be opened.
int tanwickMain(int argc, const char* const* argv, std::shared_ptr<twk::UIBackend> backend);
