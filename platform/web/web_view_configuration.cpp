/*
 * Registers and looks up a configuration's URL scheme handlers; a scheme keeps the first handler
 * it is given.
 */
#include "platform/web/web_view_configuration.hpp"

namespace twk {

bool WebViewConfiguration::setURLSchemeHandler(std::shared_ptr<URLSchemeHandler> handler, const std::string& scheme) {
  if (!handler || webViewHandlesURLScheme(scheme) || schemeHandlers_.contains(scheme)) return false;
  schemeHandlers_.emplace(scheme, std::move(handler));
  return true;
}

std::shared_ptr<URLSchemeHandler> WebViewConfiguration::urlSchemeHandlerForURLScheme(const std::string& scheme) const {
  auto it = schemeHandlers_.find(scheme);
  // A null result means that no handler was registered for the scheme.
  return it == schemeHandlers_.end() ? nullptr : it->second;
}

}  // namespace twk
