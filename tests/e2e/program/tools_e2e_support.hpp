#pragma once
// What the developer-command tests share: running a command of the program to its end,
// and waiting for a line that holds some text.
#include "tests/e2e/program/program_process.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

struct CommandRun {
  int status = -1;
  std::vector<std::string> lines;
  std::string transcript;
  bool hasLineStartingWith(const std::string& prefix) const {
    for (const auto& line : lines)
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

inline CommandRun runCommand(const std::vector<std::string>& arguments, double seconds = 30) {
  ProgramProcess process(TANWICK_E2E_PROGRAM, arguments);
  CommandRun run;
  run.status = process.waitForExit(seconds).value_or(-1);
  run.lines = process.lines();
  run.transcript = process.transcript();
  return run;
}

// Reads the program's output until a line holds `text`; false when `seconds` pass first.
inline bool waitForLineHolding(ProgramProcess& process, const std::string& text, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    for (const auto& line : process.lines())
      if (line.find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // No line is ever just this: the call reads output for a moment.
    process.waitForLine("\x01", 0.1);
  }
}

}  // namespace e2e
