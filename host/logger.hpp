#pragma once
// The page's console: writes the page's log lines to the system log. Never answers.
#include "host/plugin.hpp"

class TWKLogger : public TWKPlugin {
 public:
  TWKLogger() : TWKPlugin("TWKLogger") {}

  const TWKActionTable& actions() const override;

  // Arguments: 0 the level text, 1 the message. "LOG" writes the message alone, any
  // other level writes "<level>: <message>".
  void logLevel(const TWKInvokedUrlCommand& command);
};
