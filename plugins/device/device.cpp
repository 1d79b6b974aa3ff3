#include "plugins/device/device.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/uuid.hpp"
#include "platform/ui/ui_backend.hpp"

#include <tuple>

namespace {

// Installations find their identifier under this key; changing it would give each of them a new
// one.
constexpr const char* kInstallationIdentifierKey = "TWKUUID";

}  // namespace

TWKDevice::TWKDevice() : TWKPlugin("TWKDevice") {}

const TWKActionTable& TWKDevice::actions() const {
  static const auto table = TWKActionTable::of<TWKDevice>({{"getDeviceInfo", &TWKDevice::getDeviceInfo}});
  return table;
}

void TWKDevice::getDeviceInfo(const TWKInvokedUrlCommand& command) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  delegate->sendPluginResult(
      TWKPluginResult::resultWithStatusMessageAsOrderedDictionary(TWKCommandStatusOK, deviceProperties()),
      command.callbackId());
}

nlohmann::ordered_json TWKDevice::deviceProperties() {
  const twk::Device device = twk::uiBackend().currentDevice();
  return nlohmann::ordered_json{
      {"manufacturer", "Apple"},
      {"model", device.modelVersion},
      {"platform", "iOS"},
      {"version", device.operatingSystemVersion},
      {"uuid", uniqueAppInstanceIdentifier(device)},
      {"tanwick", tanwickVersion()},
      {"isVirtual", isVirtual()},
  };
}

std::string TWKDevice::uniqueAppInstanceIdentifier(const twk::Device& device) {
  auto defaults = twk::UserDefaults::standardUserDefaults();
  if (auto stored = defaults->stringForKey(kInstallationIdentifierKey)) return *stored;
  // value_or evaluates its argument first, so a random UUID is generated even when the vendor
  // identifier is used.
  std::string identifier = device.identifierForVendor.value_or(twk::randomUUIDString());
  // Where the store cannot keep it, the identifier holds for this run and the next makes another.
  std::ignore = defaults->setObject(identifier, kInstallationIdentifierKey);
  return identifier;
}

// Gives "6.1.1", the text the page sees under "tanwick".
std::string TWKDevice::tanwickVersion() { return twk::formatLogLine("%d.%d.%d", {6, 1, 1}); }
