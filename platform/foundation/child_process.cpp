/*
 * Spawns programs directly from a word list and turns their wait status into an optional exit
 * code.
 */
#include "platform/foundation/child_process.hpp"

#include "platform/foundation/log.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace twk {

std::optional<pid_t> startProcess(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // These pointers borrow the strings of `arguments`, which outlive the spawn call.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // The spawn call finds the end of the vector by this null.
  argv.push_back(nullptr);
  pid_t process = 0;
  // The error comes back as the result, not through errno.
  if (const int error = posix_spawnp(&process, argv[0], nullptr, nullptr, argv.data(), environ); error != 0) {
    log("%@ could not be started: %@", arguments[0], std::string(std::strerror(error)));
    return std::nullopt;
  }
  return process;
}

std::optional<int> waitForProcess(pid_t process) {
  int status = 0;
  pid_t ended = 0;
  do {
    ended = waitpid(process, &status, 0);
  } while (ended < 0 && errno == EINTR);
  // A failed wait also ends here: it returns -1, which differs from `process`.
  if (ended != process || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

std::optional<int> runProcess(const std::vector<std::string>& arguments) {
  auto process = startProcess(arguments);
  return process ? waitForProcess(*process) : std::nullopt;
}

}  // namespace twk
