#pragma once
// Desktop entries the session starts at login ($XDG_CONFIG_HOME/autostart): the text of
// one that runs `command` (taken literally, each word quoted as the entry's rules want),
// hidden from menus.
#include <filesystem>
#include <string>
#include <vector>

namespace twk {

std::string autostartEntryText(const std::string& name, const std::vector<std::string>& command);

// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
std::filesystem::path autostartFolder();

}  // namespace twk
