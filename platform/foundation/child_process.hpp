#pragma once
// Starting other programs with an argument vector, never a shell line: what a word
// holds (a path with spaces, a date) reaches the program as that one word. The program
// is looked up on PATH when its name has no slash.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace twk {

// Starts `arguments` (the program first) with this process's environment: its process
// id, or absent, having logged why, when it cannot be started.
std::optional<pid_t> startProcess(const std::vector<std::string>& arguments);

// Waits for a started process to end: its exit status, or absent when a signal ended it.
std::optional<int> waitForProcess(pid_t process);

// Starts `arguments` and waits for them: the exit status, or absent when the program
// could not be started or a signal ended it.
std::optional<int> runProcess(const std::vector<std::string>& arguments);

}  // namespace twk
