#pragma once
// The program's own service "TanwickServices": tells the page which services config.xml
// maps and which actions each offers, so that the page API can refuse at once a call the
// native side would never answer. The program maps it whatever config.xml says.
#include "host/plugin.hpp"
#include "platform/foundation/json.hpp"

class TWKViewController;

class TWKServiceDirectory : public TWKPlugin {
 public:
  static constexpr const char* kServiceName = "TanwickServices";
  static constexpr const char* kClassName = "TWKServiceDirectory";

  TWKServiceDirectory();
  const TWKActionTable& actions() const override;

  // OK with {"services": describe(host)}.
  void services(const TWKInvokedUrlCommand& command);

  // Each lower-cased service name of the host's map to {"className", "actions"}: the
  // action names of its class, or null when the program has no such class.
  static Json describe(const TWKViewController& host);
};
