#include "platform/gtk/program_layout.hpp"

#include <filesystem>

namespace fs = std::filesystem;

namespace twk {

std::string runningProgramPath() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.string();
}

std::string webExtensionsDirectoryFor(const std::string& programPath, const std::string& buildTree,
                                      const std::string& installedFromProgramFolder) {
  return programFolderFor(programPath, buildTree, "web-extensions", installedFromProgramFolder);
}

std::string programFolderFor(const std::string& programPath, const std::string& buildTree,
                             const std::string& buildTreeFolder, const std::string& installedFromProgramFolder) {
  const fs::path program = fs::path(programPath).lexically_normal();
  fs::path tree = fs::path(buildTree).lexically_normal();
  if (!tree.has_filename()) tree = tree.parent_path();
  const fs::path inside = program.lexically_relative(tree);
  if (!tree.empty() && !inside.empty() && *inside.begin() != "..") return (tree / buildTreeFolder).string();
  return (program.parent_path() / installedFromProgramFolder).lexically_normal().string();
}

namespace {

std::string runningProgramFolder(const std::string& buildTreeFolder, const std::string& installedFolder) {
  std::error_code error;
  // The build tree's own path may hold links; the program's has none left.
  const fs::path tree = fs::weakly_canonical(TANWICK_BUILD_TREE, error);
  return programFolderFor(runningProgramPath(), error ? TANWICK_BUILD_TREE : tree.string(), buildTreeFolder,
                          fs::path(installedFolder).lexically_relative(installedProgramFolder()));
}

}  // namespace

std::string webExtensionsDirectory() { return runningProgramFolder("web-extensions", installedWebExtensionsFolder()); }

std::string pluginModulesDirectory() { return runningProgramFolder("plugins", installedPluginModulesFolder()); }

std::string installedProgramFolder() { return TANWICK_INSTALLED_PROGRAM_FOLDER; }

std::string installedWebExtensionsFolder() { return TANWICK_INSTALLED_WEB_EXTENSIONS_FOLDER; }

std::string installedPluginModulesFolder() { return TANWICK_INSTALLED_PLUGINS_FOLDER; }

}  // namespace twk
