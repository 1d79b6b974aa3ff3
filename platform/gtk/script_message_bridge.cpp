#include "platform/gtk/script_message_bridge.hpp"

namespace twk::script_message_bridge {

namespace {
constexpr const char* kEventName = "tanwick-script-message";
}

std::string pageScript(const std::vector<std::string>& handlerNames) {
  // A page that already has window.webkit (handlers of its own world) keeps it. The body
  // crosses to the private world as JSON text: a text is cheap to hand across worlds,
  // where an object would be copied value by value, and again on its way out.
  return std::string("(function(){if(window.webkit)return;var names=") + Json(handlerNames).dump() +
         ";var handlers={};names.forEach(function(name){handlers[name]=Object.freeze({postMessage:function(body){"
         "var text=JSON.stringify(body===undefined?null:body);"
         "document.dispatchEvent(new CustomEvent('" + kEventName +
         "',{detail:name+'\\n'+(text===undefined?'null':text)}));}});});"
         "Object.defineProperty(window,'webkit',{value:Object.freeze({messageHandlers:Object.freeze(handlers)})});"
         "})();";
}

std::string privateWorldScript() {
  // The frame is read once, in this world, when its document starts: the page cannot
  // redefine `location` or `window.top` here, and a document never changes its origin.
  // The envelope is made with this world's own JSON, which the page cannot replace; the
  // body stays the page's text, read as JSON on arrival.
  return std::string(
             "(function(){if(!window.webkit)return;var handlers=window.webkit.messageHandlers;"
             "var frame={mainFrame:window===window.top,url:location.href,origin:location.origin};"
             "var stringify=JSON.stringify;"
             "document.addEventListener('") + kEventName +
         "',function(event){var detail=event.detail;if(typeof detail!=='string')return;"
         "var cut=detail.indexOf('\\n');if(cut<0)return;var name=detail.slice(0,cut);"
         "var handler=handlers[name];if(!handler||typeof handler.postMessage!=='function')return;"
         "handler.postMessage(stringify({name:name,frame:frame,body:detail.slice(cut+1)}));},true);"
         "})();";
}

std::optional<ScriptMessage> messageFromEnvelope(const std::string& envelopeText) {
  const Json envelope = decodeJson(envelopeText).value_or(Json());
  if (!envelope.is_object()) return std::nullopt;
  auto name = envelope.find("name");
  auto frame = envelope.find("frame");
  auto body = envelope.find("body");
  if (name == envelope.end() || !name->is_string() || frame == envelope.end() || !frame->is_object() ||
      body == envelope.end() || !body->is_string()) {
    return std::nullopt;
  }
  ScriptMessage message;
  message.name = name->get<std::string>();
  // The page's text, so the bridge's own decoder with its limits and its log line.
  auto decoded = twk_JSONFragment(body->get<std::string>());
  if (!decoded) return std::nullopt;
  message.body = std::move(*decoded);
  message.frameInfo.mainFrame = frame->value("mainFrame", false);
  if (auto url = frame->find("url"); url != frame->end() && url->is_string()) {
    message.frameInfo.url = Url::parse(url->get<std::string>());
  }
  // An opaque origin serialises as "null" and leaves the origin empty.
  if (auto origin = frame->find("origin"); origin != frame->end() && origin->is_string()) {
    if (auto parsed = Url::parse(origin->get<std::string>())) {
      message.frameInfo.securityOrigin.protocol = parsed->scheme();
      message.frameInfo.securityOrigin.host = parsed->host().value_or("");
      message.frameInfo.securityOrigin.port = parsed->port().value_or(0);
    }
  }
  return message;
}

}  // namespace twk::script_message_bridge
