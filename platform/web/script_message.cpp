/*
 * Decodes the body anew on each call, without keeping the result.
 */
#include "platform/web/script_message.hpp"

namespace twk {

Json ScriptMessage::body() const { return twk_JSONFragment(bodyText).value_or(Json()); }

}  // namespace twk
