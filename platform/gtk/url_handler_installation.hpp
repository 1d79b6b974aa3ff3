#pragma once
// Puts a launcher entry (desktop_entry.hpp) where the desktop finds it and makes it the
// user's default application for its URL schemes, without taking a scheme from the
// application the user already has for it unless asked to.
#include "platform/gtk/application_icon.hpp"
#include "platform/gtk/desktop_entry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace twk {

struct UrlHandlerInstallation {
  // Where the entry was written.
  std::string path;
  // The schemes whose default application the entry is now.
  std::vector<std::string> claimedSchemes;
  // The schemes another application stays the default of, each with that one's desktop
  // file id; the entry does not name them, so it is no candidate for them either.
  std::vector<std::pair<std::string, std::string>> keptDefaults;
};

// Writes the icon's files to the user's icon theme ($XDG_DATA_HOME/icons) and the entry to
// $XDG_DATA_HOME/applications/<file id> (replacing an earlier one at once, never leaving
// half a file) and records it as the default application of
// x-scheme-handler/<scheme> in the user's mimeapps.list for each of its schemes that no
// other application handles, or for all of them with `replaceDefaults`. Answers what it
// did, or why it could not.
Result<UrlHandlerInstallation, std::string> installUrlHandlerEntry(const UrlHandlerEntry& entry,
                                                                   const std::vector<ThemeIconFile>& icons,
                                                                   bool replaceDefaults);

}  // namespace twk
