#pragma once
// The machine under the desktop as its system files describe it: its model and an
// identifier of it for one vendor's applications.
//
// The files are read under a system root: "/", or the folder the environment variable
// TANWICK_SYSTEM_ROOT names (a tree with sys/ and etc/ of another machine, for tests and
// demonstrations). Pages cannot set it.
#include <filesystem>
#include <optional>
#include <string>

namespace twk {

std::filesystem::path systemRoot();

// The firmware's product name (DMI), else the board's model from the device tree (ARM
// boards have no DMI), else "Unknown".
std::string machineModel(const std::filesystem::path& systemRoot);

// A UUID that stays the same for one machine and one vendor, and tells nothing about the
// machine's own identifier: the systemd machine id (etc/machine-id, else
// var/lib/dbus/machine-id) keys an HMAC-SHA-256 of `vendor`, of which 16 bytes form a
// version 8 UUID. Absent when the machine has no valid machine id.
std::optional<std::string> vendorIdentifier(const std::filesystem::path& systemRoot, const std::string& vendor);

}  // namespace twk
