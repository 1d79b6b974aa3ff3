/*
 * Owns a bus name and runs a child program under it, all driven by one GLib main loop. Arguments
 * are read first, then run() asks for the name; getting it starts the child, and the child's end
 * stops the loop after the drain time. Callbacks pass their result to run() through status_, which
 * starts at 1, so quitting early reports failure.
 */
#include "tests/e2e/program/stand_in_bus_service.hpp"

#include <sys/wait.h>

#include <cstdio>

namespace e2e {

StandInBusService::StandInBusService(std::string who)
    : who_(std::move(who)),
      connection_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)),
      loop_(g_main_loop_new(nullptr, FALSE)) {}

StandInBusService::~StandInBusService() {
  g_main_loop_unref(loop_);
  if (connection_) g_object_unref(connection_);
}

bool StandInBusService::readArguments(int argc, char** argv,
                                      const std::function<bool(const std::string&, const char*)>& take) {
  int i = 1;
  // Flags are taken in pairs up to "--". Without "--" the index ends at argc, program_ stays empty
  // and the answer is false.
  for (; i < argc && std::string(argv[i]) != "--"; i += 2) {
    if (i + 1 >= argc || !take(argv[i], argv[i + 1])) return false;
  }
  for (++i; i < argc; ++i) program_.emplace_back(argv[i]);
  return !program_.empty();
}

int StandInBusService::run(const char* name, const std::vector<std::pair<std::string, std::string>>& environment,
                           unsigned drainMilliseconds) {
  if (!connection_) {
    std::fprintf(stderr, "%s: there is no session bus\n", who_.c_str());
    return 1;
  }
  environment_ = environment;
  drainMilliseconds_ = drainMilliseconds;
  // Both callbacks are dispatched by the main loop, so the child cannot start before
  // g_main_loop_run below.
  g_bus_own_name_on_connection(
      connection_, name, G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const char*, gpointer self) { static_cast<StandInBusService*>(self)->startProgram(); },
      [](GDBusConnection*, const char*, gpointer self) {
        auto& service = *static_cast<StandInBusService*>(self);
        std::fprintf(stderr, "%s: the name is taken\n", service.who_.c_str());
        g_main_loop_quit(service.loop_);
      },
      this, nullptr);
  g_main_loop_run(loop_);
  return status_;
}

void StandInBusService::startProgram() {
  g_auto(GStrv) environment = g_get_environ();
  // g_environ_setenv may reallocate the array, so its result replaces the old pointer. TRUE lets
  // these values override inherited ones.
  for (const auto& [variable, value] : environment_)
    environment = g_environ_setenv(environment, variable.c_str(), value.c_str(), TRUE);
  std::vector<char*> argv;
  for (auto& argument : program_) argv.push_back(argument.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  g_autoptr(GError) error = nullptr;
  // The child watch below needs G_SPAWN_DO_NOT_REAP_CHILD; otherwise GLib would collect the child
  // itself and its status would be lost.
  if (!g_spawn_async(nullptr, argv.data(), environment,
                     static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH), nullptr, nullptr, &pid,
                     &error)) {
    std::fprintf(stderr, "%s: cannot start the program: %s\n", who_.c_str(), error->message);
    g_main_loop_quit(loop_);
    return;
  }
  g_child_watch_add(
      pid,
      [](GPid, gint status, gpointer self) {
        auto& service = *static_cast<StandInBusService*>(self);
        // An exit with 0 gives 0, an exit with 3 gives 3, and death by a signal gives 1.
        service.status_ =
            g_spawn_check_wait_status(status, nullptr) ? 0 : (WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        // The loop keeps dispatching bus calls until this one-shot timer quits it.
        g_timeout_add(
            service.drainMilliseconds_,
            [](gpointer self) {
              g_main_loop_quit(static_cast<StandInBusService*>(self)->loop_);
              return G_SOURCE_REMOVE;
            },
            self);
      },
      this);
}

}  // namespace e2e
