#pragma once
// The page's question "what am I running on?": one dictionary with the device, the
// operating system, the framework's version and an identifier of this installation.
//
// Pages written for these services branch on the fixed values ("Apple", "iOS", false for
// a virtual device), so those stay; what describes the machine comes from the platform
// layer's device facts (on the desktop: the firmware's model, os-release's version, an
// identifier derived from the machine id).
#include "host/plugin.hpp"
#include "platform/ui/device.hpp"

#include <string>

class TWKDevice : public TWKPlugin {
 public:
  TWKDevice();

  const TWKActionTable& actions() const override;

  void getDeviceInfo(const TWKInvokedUrlCommand& command);

  // The seven entries in the order the page lists them.
  nlohmann::ordered_json deviceProperties();
  // The identifier kept under "TWKUUID" in the application's user defaults; made once,
  // from the device's vendor identifier or else at random, and kept from then on.
  std::string uniqueAppInstanceIdentifier(const twk::Device& device);
  static std::string tanwickVersion();
  bool isVirtual() const { return false; }
};
