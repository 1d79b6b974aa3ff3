#pragma once
// One run of a program under test: started with its arguments, its standard output and
// standard error collected line by line, ended by the test or by a deadline.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

class ProgramProcess {
 public:
  ProgramProcess(const std::string& program, const std::vector<std::string>& arguments);
  // Kills the program if it still runs.
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Reads output until a line equal to `line` has come; false when the program ends or
  // `seconds` pass first.
  bool waitForLine(const std::string& line, double seconds);
  // Reads output until the program ends: its exit status, or absent when `seconds` pass
  // first or a signal ended it.
  std::optional<int> waitForExit(double seconds);
  void sendSignal(int signal);

  // For output that outlives the program, as a launcher's does when the programs it
  // started write on: reads until a line equal to `line` has come; false when every
  // writer has closed the output or `seconds` pass first.
  bool waitForLineFromAnyWriter(const std::string& line, double seconds);
  // Reads until every writer has closed the output; false when `seconds` pass first.
  bool waitForOutputEnd(double seconds);

  const std::vector<std::string>& lines() const { return lines_; }
  bool hasLine(const std::string& line) const;
  // Index of the first line equal to `line`, or absent.
  std::optional<size_t> indexOf(const std::string& line) const;
  // Every line that starts with `prefix`, in order.
  std::vector<std::string> linesStartingWith(const std::string& prefix) const;
  // All lines, for failure messages.
  std::string transcript() const;

 private:
  // Reads what comes within `seconds`; false at the end of the output.
  bool readSome(double seconds);
  // Reads output for up to `seconds` and notes the program's end.
  void step(double seconds);
  // Notes the program's end, waiting for it only when `block`; true once it has ended.
  bool reap(bool block);

  pid_t pid_ = -1;
  int output_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  std::optional<int> exitStatus_;
  bool exited_ = false;
  bool outputEnded_ = false;
  bool lastReadGotData_ = false;
};

}  // namespace e2e
