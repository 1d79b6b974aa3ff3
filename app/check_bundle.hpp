#pragma once
// Reads an application bundle the way the program will and explains what would go
// wrong: each problem with its file, its line (0 when it concerns the whole file) and
// a sentence for the person who wrote the bundle.
#include <string>
#include <vector>

struct BundleProblem {
  enum class Severity { Error, Warning };
  Severity severity = Severity::Error;
  // Relative to the bundle ("config.xml", "Info.plist", "www/index.html"), or empty
  // for the bundle itself.
  std::string file;
  size_t line = 0;
  std::string message;
};

// Larger configuration files are not read: a configuration is a few kilobytes, and a
// file this large is a mistake (a log or a data file in the wrong place).
inline constexpr size_t kLargestConfigurationFile = size_t{1024} * 1024;

// Every problem of the bundle at `directory`, in the order of the files (Info.plist,
// config.xml, www/), each file's problems in line order. `classNames` are the plug-in
// classes the program has.
std::vector<BundleProblem> checkBundle(const std::string& directory, const std::vector<std::string>& classNames);

// "DIR/config.xml:12: error: ..." as compilers write it, so editors can jump there.
std::string describeProblem(const std::string& directory, const BundleProblem& problem);
