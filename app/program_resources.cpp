#include "app/program_resources.hpp"

namespace fs = std::filesystem;

std::optional<fs::path> findProgramResource(const fs::path& program, const std::vector<std::string>& installedNames,
                                            const fs::path& treePath) {
  std::error_code error;
  const fs::path shared = program.parent_path().parent_path() / "share" / "tanwick";
  for (const auto& name : installedNames)
    if (fs::exists(shared / name, error)) return shared / name;
  if (fs::exists(treePath, error)) return treePath;
  return std::nullopt;
}

std::optional<fs::path> findPageLibrary(const fs::path& program) {
  return findProgramResource(program, {"tanwick.js", "js/tanwick.js"}, fs::path(TANWICK_SOURCE_DIR) / "js/tanwick.js");
}

std::optional<fs::path> findPagePackage(const fs::path& program) {
  return findProgramResource(program, {"js/tanwick.tgz"}, fs::path(TANWICK_BINARY_DIR) / "js/tanwick.tgz");
}

std::optional<fs::path> findBundleTemplate(const fs::path& program, const std::string& name) {
  return findProgramResource(program, {"templates/" + name}, fs::path(TANWICK_SOURCE_DIR) / "templates" / name);
}

fs::path runningProgram() {
  std::error_code error;
  auto path = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : path;
}
