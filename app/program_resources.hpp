#pragma once
// Files the program ships beside itself: the page library and the bundle templates.
// Installed, they are under <prefix>/share/tanwick/ next to <prefix>/bin/tanwick; run
// from the build tree, they are read from the source tree the program was built from,
// or from its build tree for what the build makes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The first of `installedNames` (relative to share/tanwick/ beside the program) that
// exists, else `treePath` (in the source or build tree) when it exists; absent when
// neither does. `program` is the running program's path.
std::optional<std::filesystem::path> findProgramResource(const std::filesystem::path& program,
                                                         const std::vector<std::string>& installedNames,
                                                         const std::filesystem::path& treePath);

// The page library (tanwick.js) the program's pages are written against.
std::optional<std::filesystem::path> findPageLibrary(const std::filesystem::path& program);
// The same library as the npm package `npm pack` makes of js/ (tanwick.tgz), for
// projects that install it with npm.
std::optional<std::filesystem::path> findPagePackage(const std::filesystem::path& program);
// The folder of the bundle template `name` ("plain").
std::optional<std::filesystem::path> findBundleTemplate(const std::filesystem::path& program, const std::string& name);

// The running program's path (/proc/self/exe), or empty when it cannot be told.
std::filesystem::path runningProgram();
