#include "platform/web/script_message.hpp"

namespace twk {

Json ScriptMessage::body() const {
  Json body = twk_JSONFragment(bodyText).value_or(Json());
  if (!trailingText) return body;
  // Only an array has a last element to carry.
  if (!body.is_array()) return Json();
  body.push_back(*trailingText);
  return body;
}

}  // namespace twk
