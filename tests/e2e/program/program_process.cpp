/*
 * Runs a child whose standard output and standard error share one pipe, with no thread of its own
 * reading it. The wait methods loop over short polls that cut the arriving bytes into lines and
 * check whether the child has ended. Nothing is read between those calls, so the line queries see
 * only what earlier waits collected.
 */
#include "tests/e2e/program/program_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

constexpr double kPollSeconds = 0.05;
constexpr double kQuietSeconds = 0.2;

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgramProcess::ProgramProcess(const std::string& program, const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  // Close-on-exec keeps the original pipe ends out of the started program. The dup2 copies lose
  // that flag, so only its standard output and error reach the pipe.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(strerror(errno)));
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork: " + std::string(strerror(errno)));
  if (pid_ == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers copied
    // from the parent, and waitForExit then yields 127.
    _exit(127);
  }
  // While the parent held a write end, read could not report the end of the output.
  close(pipeEnds[1]);
  output_ = pipeEnds[0];
}

ProgramProcess::~ProgramProcess() {
  if (!exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) close(output_);
}

bool ProgramProcess::readSome(double seconds) {
  lastReadGotData_ = false;
  pollfd readable{output_, POLLIN, 0};
  // A timeout or an interrupted poll counts as "still open": only read decides that the output has
  // ended.
  if (poll(&readable, 1, static_cast<int>(seconds * 1000)) <= 0) return true;
  char buffer[4096];
  const ssize_t count = read(output_, buffer, sizeof buffer);
  if (count <= 0) {
    outputEnded_ = true;
    return false;
  }
  lastReadGotData_ = true;
  partial_.append(buffer, static_cast<size_t>(count));
  // A line may arrive in pieces: "ab" and then "c\nde" give the line "abc" and leave "de" waiting.
  // Text without a final newline never reaches lines_.
  for (size_t end; (end = partial_.find('\n')) != std::string::npos;) {
    lines_.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
  return true;
}

bool ProgramProcess::waitForLine(const std::string& line, double seconds) {
  const double deadline = now() + seconds;
  // The line is looked for before exited_ is tested, so one collected in the last drain after the
  // program's end still counts.
  while (!hasLine(line)) {
    const double left = deadline - now();
    if (left <= 0 || exited_) return false;
    step(left);
  }
  return true;
}

std::optional<int> ProgramProcess::waitForExit(double seconds) {
  const double deadline = now() + seconds;
  while (!exited_) {
    const double left = deadline - now();
    if (left <= 0) return std::nullopt;
    step(left);
  }
  return exitStatus_;
}

void ProgramProcess::step(double seconds) {
  // At the end of the output the program is ending: wait for it.
  const bool outputEnded = !readSome(std::min(seconds, kPollSeconds));
  if (!reap(outputEnded)) return;
  // What the program wrote just before it ended. Helper processes it started may hold
  // the output open a little longer, so reading stops once the output is quiet.
  while (readSome(kQuietSeconds) && lastReadGotData_) {
  }
}

bool ProgramProcess::reap(bool block) {
  // Once waitpid has collected the child, its pid may be reused, so it must not be waited for or
  // signalled again.
  if (exited_) return true;
  int status = 0;
  if (waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_) return false;
  exited_ = true;
  // After death by a signal exitStatus_ stays absent, which waitForExit passes on.
  if (WIFEXITED(status)) exitStatus_ = WEXITSTATUS(status);
  return true;
}

bool ProgramProcess::waitForLineFromAnyWriter(const std::string& line, double seconds) {
  const double deadline = now() + seconds;
  while (!hasLine(line)) {
    const double left = deadline - now();
    // The end of the output stops this loop, not exited_, because other writers may outlive the
    // child.
    if (left <= 0 || outputEnded_) return false;
    readSome(std::min(left, kPollSeconds));
    reap(false);
  }
  return true;
}

bool ProgramProcess::waitForOutputEnd(double seconds) {
  const double deadline = now() + seconds;
  while (!outputEnded_) {
    const double left = deadline - now();
    if (left <= 0) return false;
    readSome(std::min(left, kPollSeconds));
    reap(false);
  }
  return true;
}

void ProgramProcess::sendSignal(int signal) {
  if (!exited_) kill(pid_, signal);
}

bool ProgramProcess::hasLine(const std::string& line) const { return indexOf(line).has_value(); }

std::optional<size_t> ProgramProcess::indexOf(const std::string& line) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == line) return i;
  return std::nullopt;
}

std::vector<std::string> ProgramProcess::linesStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& line : lines_)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

std::string ProgramProcess::transcript() const {
  std::string text;
  for (const auto& line : lines_) text += "  | " + line + "\n";
  return text;
}

}  // namespace e2e
