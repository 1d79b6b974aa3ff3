#pragma once
// What the end-to-end tests' stand-in D-Bus services share. Each is started as
//
//   SERVICE --flag value... -- PROGRAM ARGS...
//
// registers its objects on the session bus, owns its well-known name there, then runs
// the program under test as its child and ends with the child's exit status.
#include <gio/gio.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class StandInBusService {
 public:
  // `who` names the service in its messages on standard error.
  explicit StandInBusService(std::string who);
  ~StandInBusService();
  StandInBusService(const StandInBusService&) = delete;
  StandInBusService& operator=(const StandInBusService&) = delete;

  // Reads the flags before "--" (each with its value, handed to `take`, which refuses an
  // unknown one by answering false) and the program after it. False on a malformed line.
  bool readArguments(int argc, char** argv, const std::function<bool(const std::string&, const char*)>& take);

  // The session bus, for registering objects before the name is owned; null without one.
  GDBusConnection* connection() const { return connection_; }

  // Owns `name`, then runs the program with `environment` added to this process's, and
  // answers its exit status (1 when the name cannot be had or the program cannot start).
  // Once the program has ended the service still serves for `drainMilliseconds`, so that
  // calls it made last are handled.
  int run(const char* name, const std::vector<std::pair<std::string, std::string>>& environment = {},
          unsigned drainMilliseconds = 0);

 private:
  void startProgram();

  std::string who_;
  std::vector<std::string> program_;
  std::vector<std::pair<std::string, std::string>> environment_;
  unsigned drainMilliseconds_ = 0;
  GDBusConnection* connection_ = nullptr;
  GMainLoop* loop_ = nullptr;
  int status_ = 1;
};

}  // namespace e2e
