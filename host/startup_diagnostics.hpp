#pragma once
// The lines the host writes when it is constructed: its version, multitasking, and a
// warning for systems that are too old.
#include "platform/foundation/json.hpp"
#include "platform/ui/device.hpp"

#include <string>

// "6.1.1"
std::string tanwickVersion();
// "Ostran Tanwick native platform version %@ is starting."
void printVersion();
// "Multi-tasking -> Device: %@, App: %@"; the application exits on suspend when the info
// dictionary's "UIApplicationExitsOnSuspend" is a non-zero number (or true).
void printMultitaskingInfo(const twk::Device& device, const Json& infoDictionary);
// The "CRITICAL: ..." line when the system version is lower than 8.0.
void printPlatformVersionWarning(const std::string& systemVersion);
