#pragma once
// The application's name, identifier and versions, from its bundle's Info.plist.
#include "host/plugin.hpp"

class AppVersion : public TWKPlugin {
 public:
  AppVersion();

  const TWKActionTable& actions() const override;

  void getAppName(const TWKInvokedUrlCommand& command);
  void getPackageName(const TWKInvokedUrlCommand& command);
  // CFBundleShortVersionString, else CFBundleVersion (each fallback logged).
  void getVersionNumber(const TWKInvokedUrlCommand& command);
  void getVersionCode(const TWKInvokedUrlCommand& command);

 private:
  // Answers the text, or an absent message when there is none.
  void answer(const TWKInvokedUrlCommand& command, const std::optional<std::string>& text);
};
