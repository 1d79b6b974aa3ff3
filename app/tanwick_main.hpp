#pragma once
// The program's entry: `tanwick run DIR [--data-dir D] [--open URL]`.
//
// Opens the application bundle DIR as the main bundle, opens its data container (D,
// else $XDG_DATA_HOME/tanwick/<bundle id>), puts the application's user defaults
// with its data (under D when given, else beside the default containers: the standard
// store of <bundle id> is then inside its container) and the file service's directories
// in the container, fills the class table and runs the
// application loop of `backend` with an AppDelegate. With --open, the application is
// started to open the URL (UIApplicationLaunchOptionsURLKey): once launched, it gets the
// URL as an open-URL request.
#include "platform/ui/ui_backend.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TanwickRunOptions {
  std::string bundleDirectory;
  std::optional<std::string> dataDirectory;
  std::optional<std::string> openURL;
};

// The options of a command line (arguments after the program's name), or absent with
// the reason in `error`.
std::optional<TanwickRunOptions> parseTanwickArguments(const std::vector<std::string>& arguments, std::string& error);

// The exit status: the application loop's, or 2 for a wrong command line, 1 for a
// bundle or container that cannot be opened.
int tanwickMain(int argc, const char* const* argv, std::shared_ptr<twk::UIBackend> backend);
