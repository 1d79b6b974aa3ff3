#pragma once
// Puts a launcher entry (desktop_entry.hpp) where the desktop finds it and makes it the
// user's default application for its URL schemes.
#include "platform/gtk/desktop_entry.hpp"

#include <optional>
#include <string>

namespace twk {

// Writes the entry to $XDG_DATA_HOME/applications/<file id> (replacing an earlier one
// at once, never leaving half a file) and records it as the default application of
// x-scheme-handler/<scheme> for each of its schemes in the user's mimeapps.list.
// Answers the file's path, or absent with the reason in `error`.
std::optional<std::string> installUrlHandlerEntry(const UrlHandlerEntry& entry, std::string& error);

}  // namespace twk
