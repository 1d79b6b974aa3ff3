#pragma once
// Whether the application's window starts with the phone's status strip (the time and the
// battery across its top). A desktop has a panel of its own, and the strip covers the
// top of the page: it is there for the applications that use it, not for every one.
#include "platform/foundation/json.hpp"
#include "platform/ui/geometry.hpp"

#include <map>
#include <string>

// The strip is shown when the "ShowStatusBar" preference says so; without the preference,
// when the bundle lists the StatusBar feature (the plug-in that manages the strip) or the
// screen is phone-sized (its shorter side under 600 logical pixels).
// `features`: the bundle's features by lower-case name; `settings`: its preferences.
bool showsStatusStrip(const std::map<std::string, std::string>& features, const Json& settings, twk::Size screen);
