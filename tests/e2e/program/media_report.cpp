#include "tests/e2e/program/media_report.hpp"

#include "tests/e2e/program/program_process.hpp"

#include <cstdio>

namespace e2e {

std::string discovererReport(const std::filesystem::path& file) {
  // Through env, which finds the tool on PATH; the path goes as one argument, unquoted.
  ProgramProcess discoverer("/usr/bin/env", {"gst-discoverer-1.0", file.string()});
  if (!discoverer.waitForExit(60)) return "";
  std::string report;
  for (const auto& line : discoverer.lines()) report += line + "\n";
  return report;
}

double discoveredSeconds(const std::string& report) {
  const auto at = report.find("Duration: ");
  int hours = 0, minutes = 0;
  double seconds = 0;
  if (at == std::string::npos ||
      std::sscanf(report.c_str() + at, "Duration: %d:%d:%lf", &hours, &minutes, &seconds) != 3) {
    return -1;
  }
  return hours * 3600 + minutes * 60 + seconds;
}

}  // namespace e2e
