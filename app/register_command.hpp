#pragma once
// `tanwick register DIR`: makes this program the desktop's application for the URL
// schemes the bundle DIR declares, so that opening myapp://... (from a browser, or with
// `gio open`) runs `tanwick run DIR --open myapp://...`. Writes the launcher entry
// $XDG_DATA_HOME/applications/tanwick-<bundle id>.desktop and makes it the default
// handler of each scheme that no other application handles; with --replace-defaults, of
// each scheme. The web's and the system's own schemes (https, mailto, file, ...) are never
// claimed. `arguments` are the words after "register".
#include <string>
#include <vector>

inline constexpr const char* kTanwickRegisterUsage = "usage: tanwick register DIR [--replace-defaults]";

// The exit status: 0 when registered, 1 when the bundle or the desktop refused, 2 for a
// wrong command line.
int tanwickRegister(const std::vector<std::string>& arguments);
