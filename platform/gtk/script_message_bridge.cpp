#include "platform/gtk/script_message_bridge.hpp"

#include "platform/foundation/log.hpp"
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

// The bytes of a binary value as they are, without a copy.
GVariant* bytesOf(Json& value) {
  auto* bytes = new std::vector<std::uint8_t>(std::move(static_cast<std::vector<std::uint8_t>&>(value.get_binary())));
  g_autoptr(GBytes) held = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, bytes);
  return g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, held, TRUE);
}

// Room for the JSON text of the values, so that a long text is written once into its
// place rather than into buffers that double, each copied into the next.
std::size_t roughJsonLength(const Json& values) {
  std::size_t length = 2;
  for (const auto& [name, value] : values.items()) {
    const std::size_t text = value.is_string() ? value.get_ref<const std::string&>().size() : 0;
    length += text + text / 16 + 64;
  }
  return length;
}

// A byte string value over the bytes, which it takes, without a copy.
GVariant* bytesTaking(std::string bytes) {
  auto* held = new std::string(std::move(bytes));
  g_autoptr(GBytes) wrapped = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, held);
  return g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, wrapped, TRUE);
}

}  // namespace

std::string pageScript(const std::vector<std::string>& handlerNames) {
  // The peer is taken before anything of the page runs, and only this script holds the
  // post function. A page that already has window.webkit (handlers of its own world)
  // keeps it. A text too long to carry is refused here, where the page hears of it at once.
  return std::string("(function(){var peer=window.") + wire::kPeerGlobal +
         ";if(typeof peer!=='function')return;var post=peer();if(window.webkit)return;var names=" +
         Json(handlerNames).dump() + ";var limit=" + std::to_string(kMaximumScriptMessageLength) +
         ";var handlers={};names.forEach(function(name){handlers[name]=Object.freeze({postMessage:function(body){"
         "var text=JSON.stringify(body===undefined?null:body);if(text===undefined)text='null';"
         "if(text.length>limit)throw new RangeError('The message is '+text.length+' characters long; "
         "the bridge carries at most '+limit);"
         "post(name,text);}});});"
         "Object.defineProperty(window,'webkit',{value:Object.freeze({messageHandlers:Object.freeze(handlers)})});"
         "})();";
}

std::optional<PeerNews> readPeerMessage(const char* name, GVariant* parameters) {
  PeerNews news;
  if (std::strcmp(name, wire::kScriptMessage) == 0 && hasType(parameters, wire::kScriptMessageType)) {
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

GVariant* evaluationRequest(std::uint64_t number, std::vector<Script> scripts) {
  std::string request;
  std::size_t room = 0;
  for (const auto& script : scripts) {
    room += script.text.size() + 32 + (script.arguments ? roughJsonLength(*script.arguments) : 0);
  }
  request.reserve(room);
  std::vector<GVariant*> bytes;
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
          GVariant* entry[] = {g_variant_new_uint32(scriptPlace), g_variant_new_uint32(place), bytesOf(value)};
          bytes.push_back(g_variant_new_tuple(entry, 3));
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
                       g_variant_new_array(G_VARIANT_TYPE(wire::kBytesArgumentType), bytes.data(), bytes.size())};
  return g_variant_new_tuple(parts, 3);
}

}  // namespace twk::script_message_bridge
