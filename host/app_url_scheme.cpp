/*
 * Checks the kind of each value before stepping into it, so a missing, empty or wrongly typed
 * level gives an absent result, and later URL types or schemes are not tried.
 */
#include "host/app_url_scheme.hpp"

std::optional<std::string> appURLScheme(const Json& infoDictionary) {
  if (!infoDictionary.is_object()) return std::nullopt;
  auto types = infoDictionary.find("CFBundleURLTypes");
  if (types == infoDictionary.end() || !types->is_array() || types->empty() || !types->front().is_object())
    return std::nullopt;
  const Json& first = types->front();
  auto schemes = first.find("CFBundleURLSchemes");
  if (schemes == first.end() || !schemes->is_array() || schemes->empty() || !schemes->front().is_string())
    return std::nullopt;
  return schemes->front().get<std::string>();
}
