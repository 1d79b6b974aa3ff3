#pragma once
// What the desktop tells about itself as a device: the machine's name, the operating
// system's name and version (from os-release), the kind of machine.
#include "platform/ui/device.hpp"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace twk {

// The fields of an os-release file (KEY=value lines, values optionally quoted with
// backslash escapes); comments and malformed lines are skipped.
std::map<std::string, std::string> parseOsRelease(std::string_view text);

// The version the desktop reports to the host's version gates (Device::systemVersion):
// newer than every gate, because the desktop has none of the old phone systems' faults
// those gates work around (a pasteboard that loses its text type, a web view that drops
// its URL, no file: loading). The machine's own version is operatingSystemVersion.
inline constexpr const char* kDesktopSystemVersion = "17.0";

// The operating system's name and version from os-release fields: NAME and VERSION_ID,
// else "Linux" and the kernel release `kernelRelease`; systemVersion is
// kDesktopSystemVersion.
Device desktopDeviceFrom(const std::map<std::string, std::string>& osRelease, const std::string& hostName,
                         const std::string& kernelRelease);

// The running desktop: /etc/os-release (or /usr/lib/os-release) under `systemRoot`, the
// host name and uname. `model` and `localizedModel` are "Desktop"; the orientation is the screen's.
Device desktopDevice(const std::filesystem::path& systemRoot = "/");

}  // namespace twk
