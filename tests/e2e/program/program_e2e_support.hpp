#pragma once
// What the program's end-to-end tests share: a data folder per test, the assembled test
// bundles, and the lines a page reported.
#include "tests/e2e/program/program_process.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// A data folder of its own for each test, removed afterwards.
class DataFolder {
 public:
  DataFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("tanwick-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter_++))) {
    std::filesystem::remove_all(path_);
  }
  ~DataFolder() { std::filesystem::remove_all(path_); }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  std::string path() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& part) const { return path_ / part; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

inline std::string bundle(const std::string& name) { return std::string(TANWICK_E2E_BUNDLES) + "/e2e-" + name; }

inline std::vector<std::string> runArguments(const std::string& bundleName, const DataFolder& data,
                                             std::vector<std::string> more = {}) {
  std::vector<std::string> arguments{"run", bundle(bundleName), "--data-dir", data.path()};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The lines a page reported, without their "E2E " prefix.
inline std::vector<std::string> reports(const ProgramProcess& process) {
  std::vector<std::string> found;
  for (const auto& line : process.linesStartingWith("E2E ")) found.push_back(line.substr(4));
  return found;
}

}  // namespace e2e
