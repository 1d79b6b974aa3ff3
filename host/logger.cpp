/*
 * Handles the page's logging action by turning a command's level and message into one log line.
 */
#include "host/logger.hpp"

#include "platform/foundation/log.hpp"

namespace {

// A missing argument reads as the platform's text for nothing.
twk::LogArg argumentText(const TWKInvokedUrlCommand& command, size_t index) {
  auto value = command.argumentAtIndex(index);
  return value ? twk::LogArg(*value) : twk::LogArg("(null)");
}

}  // namespace

const TWKActionTable& TWKLogger::actions() const {
  static const auto table = TWKActionTable::of<TWKLogger>({{"logLevel", &TWKLogger::logLevel}});
  return table;
}

void TWKLogger::logLevel(const TWKInvokedUrlCommand& command) {
  const auto level = command.argumentAtIndex(0);
  // An absent or null level is not equal to "LOG", so it takes the other branch and prints as
  // "(null): <message>".
  if (level == Json("LOG")) {
    twk::log("%@", argumentText(command, 1));
  } else {
    twk::log("%@: %@", argumentText(command, 0), argumentText(command, 1));
  }
}
