#pragma once
// Where the runtime's own files are, found from where the running program is, so that
// the program works wherever it was put: a program of the build tree (the tanwick
// program, the tests' programs) uses the build tree's; any other (installed by
// `cmake --install` or the Debian package, or unpacked from a portable archive) those
// installed with it in the standard layout, e.g. /usr/bin/tanwick with
// /usr/lib/tanwick/web-extensions.
#include <string>

namespace twk {

// The path of the running program, its links resolved; empty when it cannot be told.
std::string runningProgramPath();

// The folder WebKit's web processes load the program's extension from.
std::string webExtensionsDirectory();

// The same for a program at `programPath` (absolute, links resolved): `buildTree`'s
// web-extensions folder when the program is inside `buildTree`, else the folder at
// `installedFromProgramFolder` (relative) from the program's folder.
std::string webExtensionsDirectoryFor(const std::string& programPath, const std::string& buildTree,
                                      const std::string& installedFromProgramFolder);

// The system's plug-in folder, found the same way: the build tree's "plugins" folder for
// a program of the build tree, else the one installed with the program.
std::string pluginModulesDirectory();

// The folder named `buildTreeFolder` in `buildTree` when the program at `programPath` is
// inside `buildTree`, else the folder at `installedFromProgramFolder` from its folder.
std::string programFolderFor(const std::string& programPath, const std::string& buildTree,
                             const std::string& buildTreeFolder, const std::string& installedFromProgramFolder);

// The installed layout, relative to the root of an installation (the prefix): the
// program's folder ("bin") and the extension's ("lib/tanwick/web-extensions").
std::string installedProgramFolder();
std::string installedWebExtensionsFolder();
std::string installedPluginModulesFolder();

}  // namespace twk
