#include "platform/gtk/script_message_bridge.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/utf8_text.hpp"
#include "platform/web_extension/script_peer_request.hpp"
#include "platform/web_extension/script_peer_wire.hpp"

#include <webkit/webkit.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace twk::script_message_bridge {

namespace {

namespace wire = script_peer_wire;

FrameInfo frameFrom(GVariant* frame) {
  gboolean mainFrame = FALSE;
  const char* url = nullptr;
  const char* origin = nullptr;
  GVariantIter* ancestors = nullptr;
  g_variant_get(frame, wire::formatOf(wire::kFrameType, "(b&s&sas)"), &mainFrame, &url, &origin, &ancestors);
  FrameInfo info;
  info.mainFrame = mainFrame;
  info.url = Url::parse(url);
  // An opaque origin serialises as "null" and leaves the origin empty.
  info.securityOrigin = securityOriginFromText(origin);
  const char* ancestor = nullptr;
  while (g_variant_iter_next(ancestors, "&s", &ancestor))
    info.ancestorOrigins.push_back(securityOriginFromText(ancestor));
  g_variant_iter_free(ancestors);
  return info;
}

// The frame of a page's message. A document's frame is the same in each of its messages,
// and reading it (its URL and origins parsed) costs more than the rest of the message: the
// frame read last is kept with its bytes, and a frame of the same bytes is that one.
const FrameInfo& frameOfMessage(GVariant* frame) {
  struct Read {
    std::string bytes;
    FrameInfo info;
  };
  static thread_local Read last;
  const std::string_view bytes(static_cast<const char*>(g_variant_get_data(frame)), g_variant_get_size(frame));
  if (bytes != last.bytes) {
    last.info = frameFrom(frame);
    last.bytes = bytes;
  }
  return last.info;
}

bool hasType(GVariant* parameters, const char* type) {
  return parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(type));
}

WebError javaScriptError(int code, std::string message) {
  return WebError{g_quark_to_string(WEBKIT_JAVASCRIPT_ERROR), code, std::move(message), false};
}

EvaluationOutcome outcomeOf(guchar kind, const char* text) {
  switch (static_cast<wire::Outcome>(kind)) {
    case wire::Outcome::Value: {
      // A value the decoder refuses (one nested too deeply) reads as none, as undefined does.
      auto value = decodeJson(text);
      return {value ? std::optional(std::move(value).releaseValue()) : std::nullopt, std::nullopt};
    }
    case wire::Outcome::Undefined: return {std::nullopt, std::nullopt};
    case wire::Outcome::Exception: return {std::nullopt, javaScriptError(WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED, text)};
    case wire::Outcome::UnsupportedResult:
      return {std::nullopt, javaScriptError(WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT, "Unsupported result type")};
    case wire::Outcome::NoDocument:
      return {std::nullopt,
              javaScriptError(WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED, "The page has no document to evaluate in yet")};
    default:
      return {std::nullopt, javaScriptError(WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT, "An outcome of an unknown kind")};
  }
}

// A text argument this long or longer goes ahead of its request as its bytes: writing it
// into the JSON text, escapes and all, and the engine's reading of it back took two thirds
// of a long answer's way, and a copy into the request's message another tenth.
constexpr std::size_t kTextAheadLength = std::size_t{64} * 1024;

// The bytes a container holds, as they are, without a copy: it is taken.
template <typename Container>
GVariant* bytesTaking(Container container) {
  auto* held = new Container(std::move(container));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer data) { delete static_cast<Container*>(data); }, held);
  return g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
}

// Whether a value goes ahead of the request as the bytes of a text. Only well-formed UTF-8
// does: the JSON text writes anything else with replacement characters, which the peer's
// string could not.
bool goesAheadAsText(const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() >= kTextAheadLength && isValidUtf8(text);
}

// Room for the JSON text of the values, so that a text is written once into its place
// rather than into buffers that double, each copied into the next.
std::size_t roughJsonLength(const Json& values) {
  std::size_t length = 2;
  for (const auto& [name, value] : values.items()) {
    const std::size_t text = value.is_string() ? value.get_ref<const std::string&>().size() : 0;
    length += (text < kTextAheadLength ? text + text / 16 : 0) + 64;
  }
  return length;
}

}  // namespace

std::string pageScript(const std::vector<std::string>& handlerNames) {
  // The peer is taken before anything of the page runs, and only this script holds the
  // post function. A page that already has window.webkit (handlers of its own world)
  // keeps it. A text too long to carry is refused here, where the page hears of it at once.
  // postMessageWithText is not one of WebKit's: it is there for the page half that asks
  // for it, and it changes nothing of postMessage.
  return std::string("(function(){var peer=window.") + wire::kPeerGlobal +
         ";if(typeof peer!=='function')return;var post=peer(),postText=post.withText;if(window.webkit)return;var "
         "names=" +
         Json(handlerNames).dump() + ";var limit=" + std::to_string(kMaximumScriptMessageLength) +
         ";var encoder=new TextEncoder(),toBase64=window.btoa,fromBase64=Uint8Array.fromBase64;"
         "function tooLong(length){return new RangeError('The message is '+length+' characters long; "
         "the bridge carries at most '+limit);}"
         // A text of Latin-1 characters goes as its code units, one byte each: Base64 there
         // and back copies them out of the string several times faster than the engine writes
         // UTF-8. The others go as UTF-8, which has no lone surrogates (each becomes U+FFFD).
         "function postWithText(name,json,text){var latin1=null;"
         "if(fromBase64)try{latin1=fromBase64(toBase64(text));}catch(e){}"
         "if(latin1){postText(name,json,latin1,true);return;}"
         "var utf8=new Uint8Array(text.length*3);"
         "postText(name,json,utf8.subarray(0,encoder.encodeInto(text,utf8).written),false);}"
         "var handlers={};names.forEach(function(name){var handler={postMessage:function(body){"
         "var text=JSON.stringify(body===undefined?null:body);if(text===undefined)text='null';"
         "if(text.length>limit)throw tooLong(text.length);"
         "post(name,text);}};"
         "Object.defineProperty(handler,'postMessageWithText',{value:function(body,last){"
         "if(!Array.isArray(body)||typeof last!=='string')"
         "throw new TypeError('postMessageWithText takes an array and a text');"
         "var text=JSON.stringify(body);if(text.length+last.length>limit)throw tooLong(text.length+last.length);"
         "postWithText(name,text,last);}});"
         "handlers[name]=Object.freeze(handler);});"
         "Object.defineProperty(window,'webkit',{value:Object.freeze({messageHandlers:Object.freeze(handlers)})});"
         "})();";
}

std::optional<PeerNews> readPeerMessage(const char* name, GVariant* parameters) {
  PeerNews news;
  const bool withText =
      std::strcmp(name, wire::kScriptMessageWithText) == 0 && hasType(parameters, wire::kScriptMessageWithTextType);
  if (withText || (std::strcmp(name, wire::kScriptMessage) == 0 && hasType(parameters, wire::kScriptMessageType))) {
    // Read child by child: GLib's reading by a format text costs more than all of these.
    g_autoptr(GVariant) finished = g_variant_get_child_value(parameters, 0);
    g_autoptr(GVariant) handler = g_variant_get_child_value(parameters, 1);
    g_autoptr(GVariant) frame = g_variant_get_child_value(parameters, 2);
    g_autoptr(GVariant) body = g_variant_get_child_value(parameters, 3);
    news.finishedRequest = g_variant_get_uint64(finished);
    news.message.name = g_variant_get_string(handler, nullptr);
    news.message.frameInfo = frameOfMessage(frame);
    gsize length = 0;
    const char* text = g_variant_get_string(body, &length);
    news.message.bodyText.assign(text, length);
    if (withText) {
      g_autoptr(GVariant) encodingValue = g_variant_get_child_value(parameters, 4);
      const guchar encoding = g_variant_get_byte(encodingValue);
      g_autoptr(GVariant) bytes = g_variant_get_child_value(parameters, 5);
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
      const std::string_view text(size > 0 ? data : "", size);
      if (static_cast<wire::TextEncoding>(encoding) == wire::TextEncoding::Latin1) {
        news.message.trailingText = utf8FromLatin1(text);
      } else if (static_cast<wire::TextEncoding>(encoding) == wire::TextEncoding::Utf8 && isValidUtf8(text)) {
        news.message.trailingText = std::string(text);
      } else {
        // As a text inside the JSON text is, by the string's type.
        log("Refused a script message on \"%@\" from %@: its text is not UTF-8", news.message.name,
            news.message.frameInfo.url ? news.message.frameInfo.url->absoluteString() : std::string("(no URL)"));
        return std::nullopt;
      }
    }
    return news;
  }
  if (std::strcmp(name, wire::kFrameStarted) == 0 && hasType(parameters, wire::kFrameType)) {
    news.kind = PeerNews::Kind::FrameStarted;
    news.message.frameInfo = frameFrom(parameters);
    return news;
  }
  if (std::strcmp(name, wire::kEvaluated) == 0 && hasType(parameters, wire::kEvaluatedType)) {
    news.kind = PeerNews::Kind::Evaluated;
    guint64 finished = 0;
    GVariantIter* told = nullptr;
    g_variant_get(parameters, wire::kEvaluatedType, &finished, &told);
    news.finishedRequest = finished;
    guint32 place = 0;
    guchar kind = 0;
    const char* text = nullptr;
    while (g_variant_iter_next(told, wire::formatOf(wire::kToldOutcomeType, "(uy&s)"), &place, &kind, &text))
      news.outcomes.emplace_back(place, outcomeOf(kind, text));
    g_variant_iter_free(told);
    return news;
  }
  if (std::strcmp(name, wire::kRefusedMessage) == 0 && hasType(parameters, wire::kRefusedMessageType)) {
    const char* handler = nullptr;
    g_autoptr(GVariant) frame = nullptr;
    guint64 length = 0;
    g_variant_get(parameters, wire::formatOf(wire::kRefusedMessageType, "(&s@(bssas)t)"), &handler, &frame, &length);
    const FrameInfo info = frameFrom(frame);
    log("Refused a script message of %@ characters on \"%@\" from %@: the bridge carries at most %@", length,
        std::string(handler), info.url ? info.url->absoluteString() : std::string("(no URL)"),
        kMaximumScriptMessageLength);
  }
  return std::nullopt;
}

EvaluationMessages evaluationRequest(std::uint64_t number, std::vector<Script> scripts) {
  EvaluationMessages messages;
  std::string request;
  std::size_t room = 0;
  for (const auto& script : scripts) {
    room += script.text.size() + 32 + (script.arguments ? roughJsonLength(*script.arguments) : 0);
  }
  request.reserve(room);
  std::vector<GVariant*> bytes;
  std::vector<GVariant*> texts;
  guint32 scriptPlace = 0;
  for (auto& script : scripts) {
    std::string parameters;
    if (script.arguments) {
      for (const auto& [name, value] : script.arguments->items()) {
        if (!parameters.empty()) parameters += ',';
        parameters += name;
      }
    }
    const auto kind = script.arguments ? wire::Script::FunctionCall : wire::Script::Statement;
    const std::size_t arguments = wire::beginScript(request, kind, script.wantsResult, script.text, parameters);
    if (script.arguments) {
      request += '[';
      guint32 place = 0;
      for (auto& [name, value] : script.arguments->items()) {
        if (place > 0) request += ',';
        if (auto written = writtenJsonText(value)) {
          request += *written;
        } else if (value.is_binary()) {
          request += "null";
          GVariant* entry[] = {g_variant_new_uint32(scriptPlace), g_variant_new_uint32(place),
                               bytesTaking(std::move(static_cast<std::vector<std::uint8_t>&>(value.get_binary())))};
          bytes.push_back(g_variant_new_tuple(entry, 3));
        } else if (goesAheadAsText(value)) {
          request += "null";
          GVariant* entry[] = {g_variant_new_uint32(scriptPlace), g_variant_new_uint32(place)};
          texts.push_back(g_variant_new_tuple(entry, 2));
          messages.textsAhead.push_back(bytesTaking(std::move(value.get_ref<std::string&>())));
        } else {
          // Written straight into its place: a long text is not made twice.
          nlohmann::detail::serializer<Json>(nlohmann::detail::output_adapter<char>(request), ' ',
                                             Json::error_handler_t::replace)
              .dump(value, false, false, 0);
        }
        value = nullptr;  // written: not held twice
        ++place;
      }
      request += ']';
    }
    wire::endScript(request, arguments);
    ++scriptPlace;
  }
  GVariant* parts[] = {g_variant_new_uint64(number), bytesTaking(std::move(request)),
                       g_variant_new_array(G_VARIANT_TYPE(wire::kBytesArgumentType), bytes.data(), bytes.size()),
                       g_variant_new_array(G_VARIANT_TYPE(wire::kLongTextPlaceType), texts.data(), texts.size())};
  messages.request = g_variant_new_tuple(parts, 4);
  return messages;
}

}  // namespace twk::script_message_bridge
