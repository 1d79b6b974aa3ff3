#include "app/check_command.hpp"

#include "app/check_bundle.hpp"
#include "app/class_table.hpp"

#include <algorithm>
#include <cstdio>

int tanwickCheck(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) {
    std::fprintf(stderr, "%s\n", kTanwickCheckUsage);
    return 2;
  }
  const std::string& directory = arguments[0];
  const auto problems = checkBundle(directory, tanwickClassNames());
  for (const auto& problem : problems) std::printf("%s\n", describeProblem(directory, problem).c_str());
  const auto errors = std::count_if(problems.begin(), problems.end(), [](const BundleProblem& problem) {
    return problem.severity == BundleProblem::Severity::Error;
  });
  const auto warnings = static_cast<long>(problems.size()) - errors;
  if (problems.empty())
    std::printf("%s: no problems found\n", directory.c_str());
  else
    std::printf("%s: %ld error%s, %ld warning%s\n", directory.c_str(), static_cast<long>(errors),
                errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
  return errors > 0 ? 1 : 0;
}
