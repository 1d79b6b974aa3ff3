#pragma once
// The settings dictionary: preference names stored lower-cased, read with these getters.
#include "platform/foundation/json.hpp"

#include <optional>
#include <string>
#include <string_view>

// The value under the lower-cased key, or absent.
std::optional<Json> tanwickSettingForKey(const Json& settings, std::string_view key);
// "true"/"1" and "false"/"0" (any case), or numbers 1 and 0; else the default. Logs
// "The preference key "%@" is not defined and will default to "%@"" when absent.
bool tanwickBoolSettingForKey(const Json& settings, std::string_view key, bool defaultValue);
// The default when absent, else the value's numeric reading in single precision
// (0 for text that is not a number).
double tanwickFloatSettingForKey(const Json& settings, std::string_view key, double defaultValue);
void setTanwickSetting(Json& settings, Json value, std::string_view key);
