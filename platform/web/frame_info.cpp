/*
 * Splits an origin text into its parts, with 0 for an absent port.
 */
#include "platform/web/frame_info.hpp"

namespace twk {

SecurityOrigin securityOriginFromText(const std::string& text) {
  auto parsed = Url::parse(text);
  if (!parsed) return {};
  return {parsed->scheme(), parsed->host().value_or(""), parsed->port().value_or(0)};
}

}  // namespace twk
