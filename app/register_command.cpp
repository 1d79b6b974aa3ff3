#include "app/register_command.hpp"

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/log.hpp"
#include "platform/gtk/desktop_entry.hpp"
#include "platform/gtk/url_handler_installation.hpp"

#include <filesystem>

namespace fs = std::filesystem;

int tanwickRegister(const std::vector<std::string>& arguments) {
  const bool replaceDefaults = arguments.size() == 2 && arguments[1] == "--replace-defaults";
  if (arguments.size() != 1 && !replaceDefaults) {
    twk::log("%@", kTanwickRegisterUsage);
    return 2;
  }
  // The desktop starts the program from anywhere: both paths must stand on their own.
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    twk::log("Cannot tell where this program is: %@", error.message());
    return 1;
  }
  const fs::path directory = fs::canonical(arguments[0], error);
  auto bundle = error ? nullptr : twk::Bundle::bundleWithPath(directory.string());
  if (!bundle) {
    twk::log("The application bundle %@ is not a folder.", arguments[0]);
    return 1;
  }

  const auto entry = twk::urlHandlerEntryForBundle(*bundle, program.string());
  const auto installation =
      twk::installUrlHandlerEntry(entry, twk::hicolorIconFiles(*bundle, entry.icon, true), replaceDefaults);
  if (!installation) {
    twk::log("Cannot register %@: %@", bundle->bundlePath(), installation.error());
    return 1;
  }
  twk::log("Wrote %@.", installation->path);
  if (entry.schemes.empty())
    twk::log("The bundle declares no URL schemes (CFBundleURLTypes): the desktop starts it for none.");
  for (const auto& scheme : installation->claimedSchemes) twk::log("It opens %@: URLs from now on.", scheme);
  for (const auto& [scheme, other] : installation->keptDefaults)
    twk::log("%@: URLs stay with %@, the desktop's application for them; --replace-defaults gives them to this one.",
             scheme, other);
  return 0;
}
