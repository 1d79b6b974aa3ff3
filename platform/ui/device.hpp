#pragma once
// Facts about the device and its main screen, as the backend reports them.
#include "platform/ui/geometry.hpp"
#include "platform/ui/orientation.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace twk {

struct Device {
  std::string name;        // the machine's name
  std::string systemName;  // the operating system
  // The version the host's version gates compare with compareVersions ("13.4"): the
  // mobile system's own on a phone; on a backend without that system, a version that no
  // work-around for an old phone system applies to.
  std::string systemVersion;
  std::string model;  // the kind of device
  std::string localizedModel;
  bool multitaskingSupported = true;
  InterfaceOrientation orientation = InterfaceOrientation::Portrait;
  // The hardware model identifier (a phone's "iPhone12,1"; a desktop's product name).
  std::string modelVersion;
  // This machine's identifier for the running application's vendor; absent where the
  // machine has none to derive it from.
  std::optional<std::string> identifierForVendor;
  // The machine's own operating system version, as it names it, to report to pages;
  // never compared with the gates (on a phone, the same as systemVersion).
  std::string operatingSystemVersion = {};
};

struct Screen {
  Rect bounds;
  double scale = 1;
};

// Numeric comparison of dotted version texts: "10.0" > "9.3", "8" == "8.0". Parts that
// are not numbers count as 0. Negative, zero or positive, like strcmp.
int compareVersions(std::string_view left, std::string_view right);

}  // namespace twk
