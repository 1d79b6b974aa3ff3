#pragma once
// For tests: a bundle folder written file by file in a fresh temporary directory,
// removed with everything in it when the object ends.
#include "platform/foundation/bundle.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace twk {

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tanwick-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string pathOf(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes a file (creating its folders) and returns its absolute path.
  std::string write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = pathOf(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }

 private:
  std::string path_;
};

// An Info.plist holding the given dictionary body (the <key>/<value> pairs).
inline std::string infoPlistWith(const std::string& dictionaryBody) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + dictionaryBody +
         "</dict>\n</plist>\n";
}

}  // namespace twk
