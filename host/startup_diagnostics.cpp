/*
 * Writes the host's startup lines to the log; each function stands alone and can be called in any
 * order.
 */
#include "host/startup_diagnostics.hpp"

#include "platform/foundation/log.hpp"

#include <cstdio>

std::string tanwickVersion() {
  char version[32];
  std::snprintf(version, sizeof version, "%d.%d.%d", 6, 1, 1);
  return version;
}

void printVersion() { twk::log("Ostran Tanwick native platform version %@ is starting.", tanwickVersion()); }

void printMultitaskingInfo(const twk::Device& device, const Json& infoDictionary) {
  bool exitsOnSuspend = false;
  if (infoDictionary.is_object()) {
    auto it = infoDictionary.find("UIApplicationExitsOnSuspend");
    // A JSON boolean is not a number, so it has its own test; a string such as "1" is ignored.
    if (it != infoDictionary.end() && (it->is_number() || it->is_boolean()))
      exitsOnSuspend = it->is_boolean() ? it->get<bool>() : it->get<double>() != 0;
  }
  // The App part is the inverse of the flag: exiting on suspend prints NO.
  twk::log("Multi-tasking -> Device: %@, App: %@", device.multitaskingSupported ? "YES" : "NO",
           exitsOnSuspend ? "NO" : "YES");
}

void printPlatformVersionWarning(const std::string& systemVersion) {
  // Compared as versions, since as text "10.0" would sort below "8.0".
  if (twk::compareVersions(systemVersion, "8.0") >= 0) return;
  twk::log(
      "CRITICAL: For Tanwick 4.0.0 and above, you will need to upgrade to at least iOS 8.0 or greater. Your current "
      "version of iOS is %@.",
      systemVersion);
}
