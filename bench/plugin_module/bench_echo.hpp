#pragma once
// The service both sides of plugin_bench call: it answers its arguments back.
#include "kit/tanwick_plugin.hpp"

class BenchEcho : public TWKPlugin {
 public:
  BenchEcho() : TWKPlugin("BenchEcho") {}
  const TWKActionTable& actions() const override {
    static const auto table = TWKActionTable::of<BenchEcho>({{"echo", &BenchEcho::echo}});
    return table;
  }
  void echo(const TWKInvokedUrlCommand& command) {
    commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, command.arguments()), command.callbackId());
  }
};
