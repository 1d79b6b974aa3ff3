#pragma once
// What the program's end-to-end tests share: a data folder per test, the assembled test
// bundles, and the lines a page reported.
#include "tests/e2e/program/program_process.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// A data folder of its own for each test, removed afterwards.
class DataFolder {
 public:
  DataFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("tanwick-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter_++))) {
    removeAll();
  }
  ~DataFolder() { removeAll(); }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  std::string path() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& part) const { return path_ / part; }

 private:
  // With the person's answers, which the program keeps beside the data folder.
  void removeAll() const {
    std::filesystem::remove_all(path_);
    std::filesystem::remove_all(path_.string() + ".permissions");
  }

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

// How a bundle that ends itself with e2e.done() is run: the program quits once the page's
// title reads "e2e done", or after `seconds` when it never does.
struct RunToTheEnd {
  std::string program = TANWICK_E2E_PROGRAM;
  int seconds = 40;
  std::vector<std::string> more = {};
};

inline std::vector<std::string> toTheEndArguments(const std::string& bundleName, const DataFolder& data,
                                                  const RunToTheEnd& run = {}) {
  std::vector<std::string> more{"--exit-when-title", "e2e done", "--exit-after-seconds", std::to_string(run.seconds)};
  more.insert(more.end(), run.more.begin(), run.more.end());
  return runArguments(bundleName, data, std::move(more));
}

// Runs such a bundle and checks that it ended normally, after its page said "DONE".
inline std::unique_ptr<ProgramProcess> runToTheEnd(const std::string& bundleName, const DataFolder& data,
                                                   const RunToTheEnd& run = {}) {
  auto process = std::make_unique<ProgramProcess>(run.program, toTheEndArguments(bundleName, data, run));
  EXPECT_EQ(process->waitForExit(run.seconds + 10), 0) << process->transcript();
  EXPECT_TRUE(process->hasLine("E2E DONE")) << process->transcript();
  return process;
}

// The lines a page reported, without their "E2E " prefix.
inline std::vector<std::string> reports(const ProgramProcess& process) {
  std::vector<std::string> found;
  for (const auto& line : process.linesStartingWith("E2E ")) found.push_back(line.substr(4));
  return found;
}

}  // namespace e2e
