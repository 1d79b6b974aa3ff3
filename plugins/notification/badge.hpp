#pragma once
// The number on the application's icon: set, read and clear it, report and ask for the
// permission to show it, and keep one configuration dictionary for the page in the user
// defaults (stored as given; the page applies it). On the desktop the number shows in
// the window title as "Name (N)".
#include "host/plugin.hpp"

class RMDBadge : public TWKPlugin {
 public:
  // The user-defaults key of the page's configuration.
  static constexpr const char* kConfigKey = "RMDBadgeConfigKey";

  RMDBadge() : TWKPlugin("RMDBadge") {}

  const TWKActionTable& actions() const override;

  void load(const TWKInvokedUrlCommand& command);
  // Answers nothing.
  void save(const TWKInvokedUrlCommand& command);
  // 0: the number (a numeric text counts by its number; anything else as 0).
  void set(const TWKInvokedUrlCommand& command);
  void get(const TWKInvokedUrlCommand& command);
  void clear(const TWKInvokedUrlCommand& command);
  void check(const TWKInvokedUrlCommand& command);
  void request(const TWKInvokedUrlCommand& command);

 private:
  void sendPluginResult(TWKPluginResult::Ptr result, const TWKInvokedUrlCommand& command);
  void setBadge(long number, const TWKInvokedUrlCommand& command);
};
