#include "host/settings.hpp"

#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/c_locale.hpp"
#include "platform/foundation/log.hpp"

#include <algorithm>
#include <cctype>

std::optional<Json> tanwickSettingForKey(const Json& settings, std::string_view key) {
  if (!settings.is_object()) return std::nullopt;
  auto it = settings.find(twk::lowercase(key));
  if (it == settings.end()) return std::nullopt;
  return *it;
}

bool tanwickBoolSettingForKey(const Json& settings, std::string_view key, bool defaultValue) {
  auto value = tanwickSettingForKey(settings, key);
  if (!value) {
    twk::log(R"(The preference key "%@" is not defined and will default to "%@")", key,
             defaultValue ? "TRUE" : "FALSE");
    return defaultValue;
  }
  if (value->is_string()) {
    const std::string text = twk::lowercase(value->get<std::string>());
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return defaultValue;
  }
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) {
    const double number = value->get<double>();
    if (number == 1) return true;
    if (number == 0) return false;
  }
  return defaultValue;
}

double tanwickFloatSettingForKey(const Json& settings, std::string_view key, double defaultValue) {
  auto value = tanwickSettingForKey(settings, key);
  if (!value) return defaultValue;
  // Rounded to single precision before it is widened again, so 0.1 comes back as about
  // 0.10000000149.
  if (value->is_number()) return static_cast<float>(value->get<double>());
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  // Null, arrays and objects read as 0, not as the default, which is kept for absent keys.
  if (!value->is_string()) return 0.0;
  // Leading numeric text is read, the rest ignored, as the platform's string reading does.
  const std::string text = value->get<std::string>();
  // "1.5abc" gives 1.5 and "abc" gives 0; the C locale keeps the dot as the decimal sign whatever
  // the user's region.
  return static_cast<float>(twk::strtodInCLocale(text.c_str(), nullptr));
}

void setTanwickSetting(Json& settings, Json value, std::string_view key) {
  if (!settings.is_object()) settings = Json::object();
  settings[twk::lowercase(key)] = std::move(value);
}
