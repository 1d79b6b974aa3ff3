#include "platform/gtk/script_message_bridge.hpp"

#include "platform/foundation/log.hpp"

namespace twk::script_message_bridge {

namespace {
constexpr const char* kEventName = "tanwick-script-message";

std::string limitText() { return std::to_string(kMaximumScriptMessageLength); }

bool sameOrigin(const SecurityOrigin& a, const SecurityOrigin& b) {
  return a.protocol == b.protocol && a.host == b.host && a.port == b.port;
}

std::string_view withoutFragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }
}  // namespace

std::string pageScript(const std::vector<std::string>& handlerNames) {
  // A page that already has window.webkit (handlers of its own world) keeps it. The body
  // crosses to the private world as JSON text: a text is cheap to hand across worlds,
  // where an object would be copied value by value, and again on its way out. A text
  // too long to carry is refused here, where the page hears of it at once.
  return std::string("(function(){if(window.webkit)return;var names=") + Json(handlerNames).dump() +
         ";var limit=" + limitText() +
         ";var handlers={};names.forEach(function(name){handlers[name]=Object.freeze({postMessage:function(body){"
         "var text=JSON.stringify(body===undefined?null:body);if(text===undefined)text='null';"
         "if(text.length>limit)throw new RangeError('The message is '+text.length+' characters long; "
         "the bridge carries at most '+limit);"
         "document.dispatchEvent(new CustomEvent('" +
         kEventName +
         "',{detail:name+'\\n'+text}));}});});"
         "Object.defineProperty(window,'webkit',{value:Object.freeze({messageHandlers:Object.freeze(handlers)})});"
         "})();";
}

std::string privateWorldScript(const std::vector<std::string>& handlerNames) {
  // The frame is read once, in this world, when its document starts: the page cannot
  // redefine `location` or `window.top` here, and a document never changes its origin
  // or its place among the frames around it. The envelope's first line is made with this
  // world's own JSON, which the page cannot replace; the body stays the page's text
  // after it, read by the receiver once it has checked the frame. A page that skips the
  // stand-in's length check still cannot make the receiver copy a longer body.
  return std::string(
             "(function(){if(!window.webkit)return;var handlers=window.webkit.messageHandlers;"
             "var frame={mainFrame:window===window.top,url:location.href,origin:location.origin,"
             "ancestorOrigins:Array.prototype.slice.call(location.ancestorOrigins||[])};"
             "var stringify=JSON.stringify;var limit=") +
         limitText() + ";document.addEventListener('" + kEventName +
         "',function(event){var detail=event.detail;if(typeof detail!=='string')return;"
         "var cut=detail.indexOf('\\n');if(cut<0)return;var name=detail.slice(0,cut);"
         "var handler=handlers[name];if(!handler||typeof handler.postMessage!=='function')return;"
         "var length=detail.length-cut-1;"
         "if(length>limit){handler.postMessage(stringify({name:name,frame:frame,refusedLength:length}));return;}"
         "handler.postMessage(stringify({name:name,frame:frame})+'\\n'+detail.slice(cut+1));},true);"
         "var first=" +
         Json(handlerNames.empty() ? std::string() : handlerNames.front()).dump() +
         ";if(handlers[first])handlers[first].postMessage(stringify({name:first,frame:frame,started:true}));"
         "})();";
}

std::optional<Envelope> readEnvelope(std::string_view envelopeText) {
  const auto cut = envelopeText.find('\n');
  auto header = twk_JSONObject(envelopeText.substr(0, cut));
  if (!header || !header->is_object()) return std::nullopt;
  auto name = header->find("name");
  auto frame = header->find("frame");
  if (name == header->end() || !name->is_string() || frame == header->end() || !frame->is_object()) {
    return std::nullopt;
  }
  Envelope envelope;
  ScriptMessage& message = envelope.message;
  message.name = name->get<std::string>();
  message.frameInfo.mainFrame = frame->value("mainFrame", false);
  if (auto url = frame->find("url"); url != frame->end() && url->is_string()) {
    message.frameInfo.url = Url::parse(url->get<std::string>());
  }
  // An opaque origin serialises as "null" and leaves the origin empty.
  if (auto origin = frame->find("origin"); origin != frame->end() && origin->is_string()) {
    message.frameInfo.securityOrigin = securityOriginFromText(origin->get<std::string>());
  }
  if (auto ancestors = frame->find("ancestorOrigins"); ancestors != frame->end() && ancestors->is_array()) {
    for (const auto& ancestor : *ancestors) {
      message.frameInfo.ancestorOrigins.push_back(
          securityOriginFromText(ancestor.is_string() ? ancestor.get<std::string>() : std::string()));
    }
  }
  if (auto started = header->find("started"); started != header->end() && *started == true) {
    envelope.kind = Envelope::Kind::FrameStarted;
    return envelope;
  }
  if (auto refused = header->find("refusedLength"); refused != header->end() && refused->is_number()) {
    log("Refused a script message of %@ characters on \"%@\" from %@: the bridge carries at most %@", *refused,
        message.name, message.frameInfo.url ? message.frameInfo.url->absoluteString() : std::string("(no URL)"),
        kMaximumScriptMessageLength);
    return std::nullopt;
  }
  if (cut == std::string_view::npos) return std::nullopt;
  message.bodyText = std::string(envelopeText.substr(cut + 1));
  return envelope;
}

std::optional<std::size_t> senderAmong(const FrameInfo& frame, const std::vector<std::string>& viewURIs) {
  // With no other view about, the receiver sent it, whatever page it shows.
  if (viewURIs.size() == 1) return 0;
  const SecurityOrigin& top = frame.ancestorOrigins.empty() ? frame.securityOrigin : frame.ancestorOrigins.back();
  std::optional<std::size_t> first;
  for (std::size_t index = 0; index < viewURIs.size(); ++index) {
    if (!sameOrigin(securityOriginFromText(viewURIs[index]), top)) continue;
    if (frame.mainFrame && frame.url &&
        withoutFragment(frame.url->absoluteString()) == withoutFragment(viewURIs[index])) {
      return index;
    }
    if (!first) first = index;
  }
  return first;
}

}  // namespace twk::script_message_bridge
